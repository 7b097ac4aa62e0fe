#include "run/queries.h"

#include "run/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

namespace run {

namespace {

// Rows read from the store at a time.
constexpr size_t kBlock = 4096;

// Reads up to count rows from index from into out; the number read.
template <class Row>
using RowReader = std::function<size_t(size_t from, Row* out, size_t count)>;
// Whether row starts a difference, given the row before it (null for the first).
template <class Row>
using StartTest = bool (*)(const Row* before, const Row& row);

template <class Row>
size_t next_start(const RowReader<Row>& read, StartTest<Row> starts, size_t after, size_t rows) {
  std::vector<Row> block(kBlock + 1);
  size_t at = after == kNoRow ? 0 : after + 1;
  while (at < rows) {
    // The block begins with the row before `at`, when there is one.
    const size_t base = at > 0 ? at - 1 : 0;
    const size_t got = read(base, block.data(), std::min(rows, at + kBlock) - base);
    if (got <= at - base) break;
    for (size_t k = at - base; k < got; ++k)
      if (starts(k > 0 ? &block[k - 1] : nullptr, block[k])) return base + k;
    at = base + got;
  }
  return kNoRow;
}

template <class Row>
size_t previous_start(const RowReader<Row>& read, StartTest<Row> starts, size_t before, size_t rows) {
  std::vector<Row> block(kBlock + 1);
  size_t end = std::min(before, rows);
  while (end > 0) {
    const size_t low = end > kBlock ? end - kBlock : 0;
    const size_t base = low > 0 ? low - 1 : 0;
    const size_t got = read(base, block.data(), end - base);
    for (size_t k = std::min(got, end - base); k-- > low - base;)
      if (starts(k > 0 ? &block[k - 1] : nullptr, block[k])) return base + k;
    end = low;
  }
  return kNoRow;
}

// Whether a report starts a change, given the report before it in its run
// (null for a run's first). A deleted report stands at its old line and the
// new line the walk had reached, an inserted one the other way round; a
// matched line between two reports moves both files on, while blank lines
// passed over move one.
bool starts_text_change(const engine::TextReport* before, const engine::TextReport& report) {
  using engine::ReportKind;
  if (report.report_kind() == ReportKind::equal) return false;
  if (!before || before->report_kind() == ReportKind::equal) return true;
  const std::uint64_t old_next = std::uint64_t{before->old_line} + (before->report_kind() == ReportKind::deleted);
  const std::uint64_t new_next = std::uint64_t{before->new_line} + (before->report_kind() == ReportKind::inserted);
  return report.old_line > old_next && report.new_line > new_next;
}

bool starts_hex_difference(const engine::HexRow* before, const engine::HexRow& row) {
  if (!row.differs()) return false;
  return !before || !before->differs() || before->row + 1 != row.row;
}

RowReader<engine::HexRow> hex_reader(const engine::HexResults& results) {
  return [&results](size_t from, engine::HexRow* out, size_t count) { return results.rows(from, out, count); };
}

// ASCII letters fold to lower case; other bytes stay.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A text looked for in any case of its letters (Boyer-Moore-Horspool on folded bytes).
class FoldedSearch {
 public:
  explicit FoldedSearch(const std::string& text) : needle_(text) {
    std::transform(needle_.begin(), needle_.end(), needle_.begin(), fold);
    skip_.fill(needle_.size());
    for (size_t k = 0; k + 1 < needle_.size(); ++k)
      skip_[static_cast<unsigned char>(needle_[k])] = needle_.size() - 1 - k;
  }
  size_t size() const { return needle_.size(); }
  bool in(const char* text, size_t length) const {
    const size_t n = needle_.size();
    for (size_t i = 0; n && i + n <= length; i += skip_[static_cast<unsigned char>(fold(text[i + n - 1]))]) {
      size_t j = n;
      while (j > 0 && fold(text[i + j - 1]) == needle_[j - 1]) --j;
      if (j == 0) return true;
    }
    return false;
  }
  bool in(const std::string& text) const { return in(text.data(), text.size()); }

 private:
  std::string needle_;
  std::array<size_t, 256> skip_;
};

// Whether a report's shown text ("Del(#0012) " or "0012/0013 ", the line up
// to its end mark, a space) holds the text, without building the whole of it
// for every row: the line alone, then only the edges where the text could
// reach into the number in front or the space behind.
bool report_holds(const FoldedSearch& search, const engine::TextReport& report, const char* line, std::string& edge) {
  size_t length = std::strlen(line);
  if (length && line[length - 1] == '\r') --length;
  if (search.in(line, length)) return true;
  const size_t reach = std::min(length, search.size() - 1);
  edge.clear();
  engine::append_text_report(edge, report, "");
  edge.pop_back();  // the space behind the empty line
  edge.append(line, reach);
  if (reach == length) edge += ' ';
  if (search.in(edge)) return true;
  edge.assign(line + length - reach, reach);
  edge += ' ';
  return search.in(edge);
}

// The first of rows [from, to) whose shown text holds the text.
size_t find_text_in(const engine::TextResults& results, const FoldedSearch& search, size_t from, size_t to) {
  std::vector<engine::TextReport> reports(kBlock);
  std::vector<const char*> lines(kBlock);
  std::string edge;
  for (size_t at = from; at < to;) {
    const size_t got = results.report_lines(at, reports.data(), lines.data(), std::min(kBlock, to - at));
    for (size_t k = 0; k < got; ++k)
      if (report_holds(search, reports[k], lines[k], edge)) return at + k;
    if (got == 0) break;
    at += got;
  }
  return kNoRow;
}

size_t find_hex_in(const engine::HexResults& results, const FoldedSearch& search, size_t from, size_t to) {
  std::vector<engine::HexRow> rows(kBlock);
  std::string shown;
  for (size_t at = from; at < to;) {
    const size_t got = results.rows(at, rows.data(), std::min(kBlock, to - at));
    for (size_t k = 0; k < got; ++k) {
      shown.clear();
      append_hex_row_line(shown, rows[k]);
      if (search.in(shown)) return at + k;
    }
    if (got == 0) break;
    at += got;
  }
  return kNoRow;
}

// The first of rows [from, to) whose old or new line holds the text.
size_t find_pair_in(const engine::Alignment& alignment, const FoldedSearch& search, size_t from, size_t to) {
  for (size_t row = from; row < to; ++row)
    for (bool new_side : {false, true}) {
      const std::string_view line = alignment.text(row, new_side);
      if (search.in(line.data(), line.size())) return row;
    }
  return kNoRow;
}

// One side of a copied side-by-side row: the line's number, a space and its text.
void append_pair_side(std::string& out, const engine::Alignment& alignment, size_t row, const engine::SideLine& side,
                      bool new_side) {
  if (side.kind == engine::SideKind::band) return;
  out += std::to_string(std::uint64_t{side.line} + 1);
  out += ' ';
  out += alignment.text(row, new_side);
}

// From the row after `after` to the end, then from the start up to it.
template <class Find>
size_t find_wrapping(const Find& find_in_rows, size_t after, size_t rows) {
  const size_t start = after == kNoRow || after >= rows ? 0 : after + 1;
  const size_t found = find_in_rows(start, rows);
  return found != kNoRow ? found : find_in_rows(0, start);
}

}  // namespace

size_t change_after(const ChangeRows& changes, size_t after) {
  size_t low = 0, high = changes.count;  // the first change past `after` lies in [low, high]
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (after != kNoRow && changes.row(middle) <= after)
      low = middle + 1;
    else
      high = middle;
  }
  return low < changes.count ? low : kNoRow;
}

size_t change_before(const ChangeRows& changes, size_t before) {
  size_t low = 0, high = changes.count;  // the changes before `before` are [0, low)
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (before == kNoRow || changes.row(middle) < before)
      low = middle + 1;
    else
      high = middle;
  }
  return low > 0 ? low - 1 : kNoRow;
}

void TextChanges::take_in(const engine::TextResults& results, size_t rows) {
  if (results.clears() != clears_ || rows < taken_) {
    *this = TextChanges{};
    clears_ = results.clears();
  }
  // Each run's first report starts a change whatever stood before it.
  std::vector<size_t> run_starts;
  for (size_t run = 0; run < results.runs(); ++run) run_starts.push_back(results.run_facts(run).first_report);
  std::vector<engine::TextReport> block(kBlock);
  while (taken_ < rows) {
    const size_t got = results.reports(taken_, block.data(), std::min(kBlock, rows - taken_));
    if (got == 0) break;
    for (size_t k = 0; k < got; ++k, ++taken_) {
      const bool run_start = std::binary_search(run_starts.begin(), run_starts.end(), taken_);
      if (starts_text_change(taken_ == 0 || run_start ? nullptr : &last_, block[k])) starts_.push_back(taken_);
      last_ = block[k];
    }
  }
}

ChangeRows TextChanges::rows() const {
  return {starts_.size(), [this](size_t change) { return starts_[change]; }};
}

ChangeRows pair_changes(const engine::Alignment& alignment) {
  return {alignment.change_count(), [&alignment](size_t change) {
            const size_t first = alignment.change_first_row(change);
            const size_t end = change + 1 < alignment.change_count() ? alignment.change_first_row(change + 1)
                                                                       : alignment.rows();
            for (size_t row = first; row < end; ++row) {
              const engine::AlignedRow r = alignment.row(row);
              const auto changed = [](engine::SideKind kind) {
                return kind == engine::SideKind::deleted || kind == engine::SideKind::inserted;
              };
              if (changed(r.old_side.kind) || changed(r.new_side.kind)) return row;
            }
            return first;
          }};
}

size_t next_hex_difference(const engine::HexResults& results, size_t after, size_t rows) {
  return next_start<engine::HexRow>(hex_reader(results), starts_hex_difference, after, rows);
}

size_t previous_hex_difference(const engine::HexResults& results, size_t before, size_t rows) {
  return previous_start<engine::HexRow>(hex_reader(results), starts_hex_difference, before, rows);
}

size_t hex_row_at_offset(const engine::HexResults& results, std::uint64_t offset, size_t rows) {
  const std::uint64_t target = offset / 16;
  std::vector<std::uint64_t> block(kBlock);
  size_t nearest = kNoRow;
  std::uint64_t nearest_row = 0;
  for (size_t at = 0; at < rows;) {
    const size_t got = results.row_numbers(at, block.data(), std::min(kBlock, rows - at));
    for (size_t k = 0; k < got; ++k) {
      const std::uint64_t row = block[k];
      if (row == target) return at + k;
      if (row > target && (nearest == kNoRow || row < nearest_row)) {
        nearest = at + k;
        nearest_row = row;
      }
    }
    if (got == 0) break;
    at += got;
  }
  return nearest;
}

size_t find_text_row(const engine::TextResults& results, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return kNoRow;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_text_in(results, search, from, to); }, after, rows);
}

size_t find_hex_row(const engine::HexResults& results, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return kNoRow;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_hex_in(results, search, from, to); }, after, rows);
}

size_t find_aligned_row(const AlignedResults& results, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return kNoRow;
  const FoldedSearch search(text);
  return find_wrapping(
      [&](size_t from, size_t to) {
        const size_t row = results.visit_rows(from, to, [&](size_t, std::string_view line) {
          return search.in(line.data(), line.size());
        });
        return row < to ? row : kNoRow;
      },
      after, rows);
}

size_t find_pair_row(const engine::Alignment& alignment, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return kNoRow;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_pair_in(alignment, search, from, to); }, after,
                       rows);
}

void append_pair_row_text(std::string& out, const engine::Alignment& alignment, size_t row) {
  if (row >= alignment.rows()) return;
  const engine::AlignedRow aligned = alignment.row(row);
  append_pair_side(out, alignment, row, aligned.old_side, false);
  out += '\t';
  append_pair_side(out, alignment, row, aligned.new_side, true);
}

void append_row_text(std::string& out, const engine::TextResults& text, size_t row) {
  engine::TextReport report;
  const char* line = nullptr;
  if (text.report_lines(row, &report, &line, 1) == 1) engine::append_text_report(out, report, line);
}

void append_row_text(std::string& out, const engine::HexResults& hex, size_t row) {
  engine::HexRow hex_row;
  if (hex.rows(row, &hex_row, 1) == 1) append_hex_row_line(out, hex_row);
}

bool parse_offset(const std::string& typed, std::uint64_t& offset) {
  size_t first = typed.find_first_not_of(' ');
  size_t last = typed.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  std::string digits = typed.substr(first, last - first + 1);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
  if (digits.empty() || digits.size() > 16) return false;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, offset, 16);
  return error == std::errc() && stop == end;
}

}  // namespace run
