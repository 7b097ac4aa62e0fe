#include "engine/sidebyside.h"

#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Reports and matches come in the order of the walk: each one's line numbers
// (where both files stood) add up to more than the one's before it.
std::uint64_t key_of(std::uint32_t old_line, std::uint32_t new_line) {
  return std::uint64_t{old_line} + new_line;
}

bool passed_over(const std::vector<std::uint32_t>& passed, std::uint32_t first, std::uint32_t end,
                 std::uint32_t line) {
  return std::binary_search(passed.begin() + first, passed.begin() + end, line);
}

}  // namespace

void Alignment::reset() {
  blocks_.clear();
  changes_.clear();
  passed_[0].clear();
  passed_[1].clear();
  runs_.clear();
  at_ = {};
  rows_ = 0;
  cursors_[0] = cursors_[1] = {};
}

Alignment::Update Alignment::update() {
  Update update = Update::none;
  if (results_.clears() != clears_) {
    clears_ = results_.clears();
    reset();
    update = Update::replaced;
  }
  const Reading before = at_;
  while (at_.run < results_.runs()) {
    const TextResults::RunFacts facts = results_.run_facts(at_.run);
    if (runs_.size() <= at_.run) runs_.resize(at_.run + 1);
    runs_[at_.run] = {{facts.old_image, facts.new_image}, {facts.old_lines, facts.new_lines}};
    if (!at_.started) {
      at_ = {at_.run, true, facts.first_match, facts.first_report, 0, 0, false};
    }
    take_in(facts);
    // A run followed by another is over, even one that never said so (it
    // ran out of memory): all it handed over is there.
    if (!facts.ended && at_.run + 1 >= results_.runs()) break;
    close_run(facts);
    at_ = {at_.run + 1, false, 0, 0, 0, 0, false};
  }
  const bool took_in = at_.run != before.run || at_.next_match != before.next_match ||
                       at_.next_report != before.next_report;
  if (update == Update::none && took_in) update = Update::grown;
  return update;
}

void Alignment::take_in(const TextResults::RunFacts& facts) {
  MatchRun matches[256];
  while (at_.next_match < facts.end_match) {
    const size_t count =
        results_.matches(at_.next_match, matches, std::min(std::size(matches), facts.end_match - at_.next_match));
    if (count == 0) break;
    for (size_t i = 0; i < count; ++i) {
      const MatchRun& match = matches[i];
      take_reports_before(key_of(match.old_first, match.new_first), facts.end_report);
      close_change_at(match.old_first, match.new_first);
      add_equal(match);
    }
    at_.next_match += count;
  }
  // The reports after the last match seen belong to a change still open.
  take_reports_before(kNoLimit, facts.end_report);
}

void Alignment::take_reports_before(std::uint64_t key, size_t end_report) {
  TextReport reports[1024];
  while (at_.next_report < end_report) {
    const size_t count =
        results_.reports(at_.next_report, reports, std::min(std::size(reports), end_report - at_.next_report));
    if (count == 0) return;
    for (size_t i = 0; i < count; ++i) {
      if (key_of(reports[i].old_line, reports[i].new_line) >= key) return;
      take_report(reports[i]);
      ++at_.next_report;
    }
  }
}

void Alignment::take_report(const TextReport& report) {
  const ReportKind kind = report.report_kind();
  if (kind == ReportKind::equal) return;  // the matches tell of these
  Block& change = open_change();
  const bool new_side = kind == ReportKind::inserted;
  const std::uint32_t line = new_side ? report.new_line : report.old_line;
  std::uint32_t& count = new_side ? change.new_count : change.old_count;
  const std::uint32_t first = new_side ? change.new_first : change.old_first;
  Block::Range& passed = new_side ? change.new_passed : change.old_passed;
  for (std::uint32_t skipped = first + count; skipped < line; ++skipped) passed_[new_side].push_back(skipped);
  passed.end = static_cast<std::uint32_t>(passed_[new_side].size());
  count = line - first + 1;
  if (!change.changed()) changes_.push_back(blocks_.size() - 1);
  ++(new_side ? change.inserted : change.deleted);
  rows_ = change.end_row();
}

Alignment::Block& Alignment::open_change() {
  if (!at_.change_open) {
    Block change;
    change.first_row = rows_;
    change.run = static_cast<std::uint32_t>(at_.run);
    change.old_first = at_.old_at;
    change.new_first = at_.new_at;
    change.old_passed = {static_cast<std::uint32_t>(passed_[0].size()), static_cast<std::uint32_t>(passed_[0].size())};
    change.new_passed = {static_cast<std::uint32_t>(passed_[1].size()), static_cast<std::uint32_t>(passed_[1].size())};
    blocks_.push_back(change);
    at_.change_open = true;
  }
  return blocks_.back();
}

// The change before a match ends where the match starts: the lines up to
// there that no report names were passed over.
void Alignment::close_change_at(std::uint32_t old_line, std::uint32_t new_line) {
  if (!at_.change_open && old_line == at_.old_at && new_line == at_.new_at) return;
  Block& change = open_change();
  for (std::uint32_t line = change.old_first + change.old_count; line < old_line; ++line) passed_[0].push_back(line);
  for (std::uint32_t line = change.new_first + change.new_count; line < new_line; ++line) passed_[1].push_back(line);
  change.old_passed.end = static_cast<std::uint32_t>(passed_[0].size());
  change.new_passed.end = static_cast<std::uint32_t>(passed_[1].size());
  change.old_count = std::max(change.old_count, old_line - change.old_first);
  change.new_count = std::max(change.new_count, new_line - change.new_first);
  rows_ = change.end_row();
  at_.change_open = false;
  at_.old_at = change.old_first + change.old_count;
  at_.new_at = change.new_first + change.new_count;
}

void Alignment::add_equal(const MatchRun& match) {
  Block* last = blocks_.empty() ? nullptr : &blocks_.back();
  if (last && last->equal && last->run == at_.run && last->old_first + last->old_count == match.old_first &&
      last->new_first + last->new_count == match.new_first) {
    last->old_count += match.count;
    last->new_count += match.count;
  } else {
    Block equal;
    equal.first_row = rows_;
    equal.run = static_cast<std::uint32_t>(at_.run);
    equal.equal = true;
    equal.old_first = match.old_first;
    equal.new_first = match.new_first;
    equal.old_count = equal.new_count = match.count;
    blocks_.push_back(equal);
  }
  rows_ = blocks_.back().end_row();
  at_.old_at = match.old_first + match.count;
  at_.new_at = match.new_first + match.count;
}

// A run that found all there was to find accounts for every line of both
// files: the lines after its last report or match were passed over. A run
// that stopped ends where it got.
void Alignment::close_run(const TextResults::RunFacts& facts) {
  std::uint32_t old_end = at_.old_at, new_end = at_.new_at;
  if (at_.change_open) {
    old_end = blocks_.back().old_first + blocks_.back().old_count;
    new_end = blocks_.back().new_first + blocks_.back().new_count;
  }
  if (facts.complete && facts.old_lines && facts.new_lines) {
    old_end = std::max(old_end, facts.old_lines->file_lines());
    new_end = std::max(new_end, facts.new_lines->file_lines());
  }
  close_change_at(old_end, new_end);
}

size_t Alignment::rows() const { return static_cast<size_t>(rows_); }

size_t Alignment::block_of(size_t row) const {
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), std::uint64_t{row},
                                [](std::uint64_t r, const Block& block) { return r < block.first_row; });
  return static_cast<size_t>(after - blocks_.begin()) - 1;
}

SideLine Alignment::side_of(const Block& block, std::uint64_t k, bool new_side) const {
  const std::uint32_t count = new_side ? block.new_count : block.old_count;
  if (k >= count) return {};
  const std::uint32_t line = (new_side ? block.new_first : block.old_first) + static_cast<std::uint32_t>(k);
  if (block.equal) return {SideKind::equal, line};
  const Block::Range& passed = new_side ? block.new_passed : block.old_passed;
  if (passed_over(passed_[new_side], passed.first, passed.end, line)) return {SideKind::passed, line};
  return {new_side ? SideKind::inserted : SideKind::deleted, line};
}

AlignedRow Alignment::row(size_t index) const {
  if (index >= rows_) return {};
  const Block& block = blocks_[block_of(index)];
  const std::uint64_t k = index - block.first_row;
  return {side_of(block, k, false), side_of(block, k, true), block.run};
}

const char* Alignment::line_start(std::uint32_t run, bool new_side, std::uint32_t line) const {
  if (run >= runs_.size()) return nullptr;
  const RunLines& lines = runs_[run];
  const ImageLines* table = lines.lines[new_side].get();
  const Image* image = lines.image[new_side].get();
  if (!table || !image) return nullptr;
  const std::optional<std::uint32_t> image_line = table->image_line(line);
  if (!image_line || *image_line >= table->image_lines()) return nullptr;
  LineCursor& cursor = cursors_[new_side];
  if (cursor.run == run && cursor.text && cursor.image_line + 1 == *image_line)
    cursor.text = ImageLines::next(cursor.text);
  else if (!(cursor.run == run && cursor.text && cursor.image_line == *image_line))
    cursor.text = table->start_of(image->start(), *image_line);
  cursor.run = run;
  cursor.image_line = *image_line;
  return cursor.text;
}

std::string_view Alignment::text(size_t index, bool new_side) const {
  const AlignedRow aligned = row(index);
  const SideLine& side = new_side ? aligned.new_side : aligned.old_side;
  if (side.kind == SideKind::band) return {};
  const char* start = line_start(aligned.run, new_side, side.line);
  if (!start) return {};
  return without_end_mark(start, std::strlen(start));
}

Encoding Alignment::encoding(size_t index, bool new_side) const {
  const std::uint32_t run = row(index).run;
  const Image* image = run < runs_.size() ? runs_[run].image[new_side].get() : nullptr;
  return image ? image->encoding : Encoding::utf8;
}

size_t Alignment::next_change(size_t after) const {
  const std::uint64_t from = after == SIZE_MAX ? 0 : std::uint64_t{after} + 1;
  auto it = std::lower_bound(changes_.begin(), changes_.end(), from,
                             [this](size_t block, std::uint64_t row) { return blocks_[block].first_row < row; });
  return it == changes_.end() ? SIZE_MAX : static_cast<size_t>(blocks_[*it].first_row);
}

size_t Alignment::previous_change(size_t before) const {
  auto it = std::lower_bound(changes_.begin(), changes_.end(), std::uint64_t{before},
                             [this](size_t block, std::uint64_t row) { return blocks_[block].first_row < row; });
  return it == changes_.begin() ? SIZE_MAX : static_cast<size_t>(blocks_[*std::prev(it)].first_row);
}

Alignment::Changes Alignment::changes_among(size_t first, size_t last) const {
  Changes changes;
  auto it = std::lower_bound(changes_.begin(), changes_.end(), std::uint64_t{first},
                             [this](size_t block, std::uint64_t row) { return blocks_[block].end_row() <= row; });
  for (; it != changes_.end() && blocks_[*it].first_row <= last; ++it) {
    changes.deleted = changes.deleted || blocks_[*it].deleted;
    changes.inserted = changes.inserted || blocks_[*it].inserted;
    if (changes.deleted && changes.inserted) break;
  }
  return changes;
}

// ------------------------------------------------------ changed bytes

namespace {

// Past these the differing middles are marked whole: the search costs at
// most about (2 * kLongestMiddle) * kMostEdits steps.
constexpr size_t kLongestMiddle = 2000;
constexpr int kMostEdits = 200;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Spans of the marked bytes, each widened to whole UTF-8 characters, the
// spans that then touch merged.
std::vector<ByteSpan> spans_of(const std::vector<bool>& marked, size_t offset, std::string_view text) {
  std::vector<ByteSpan> spans;
  for (size_t i = 0; i < marked.size();) {
    if (!marked[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < marked.size() && marked[end]) ++end;
    size_t first = offset + i, last = offset + end;
    while (first > 0 && continuation_byte(text[first])) --first;
    while (last < text.size() && continuation_byte(text[last])) ++last;
    if (!spans.empty() && spans.back().first + spans.back().count >= first)
      spans.back().count = last - spans.back().first;
    else
      spans.push_back({first, last - first});
    i = end;
  }
  return spans;
}

// The shortest edit script between a and b, found with at most kMostEdits
// edits: marks the bytes of each that are not in the common sequence. False
// when more edits would be needed.
bool mark_edits(std::string_view a, std::string_view b, std::vector<bool>& a_marks, std::vector<bool>& b_marks) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  const int most = std::min(kMostEdits, n + m);
  // x reached on each diagonal k = x - y, kept for every number of edits d
  // as trace[d][k + d].
  std::vector<std::vector<int>> trace;
  std::vector<int> v(static_cast<size_t>(2 * most + 3), 0);
  const int zero = most + 1;
  for (int d = 0; d <= most; ++d) {
    bool reached = false;
    for (int k = -d; k <= d && !reached; k += 2) {
      int x = (k == -d || (k != d && v[zero + k - 1] < v[zero + k + 1])) ? v[zero + k + 1] : v[zero + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y;
      v[zero + k] = x;
      reached = x >= n && y >= m;
    }
    trace.emplace_back(v.begin() + zero - d, v.begin() + zero + d + 1);
    if (reached) {
      a_marks.assign(a.size(), false);
      b_marks.assign(b.size(), false);
      int x = n, y = m;
      for (int e = d; e > 0; --e) {
        const std::vector<int>& before = trace[e - 1];  // before[k + e - 1]
        const int k = x - y;
        auto at = [&](int diagonal) { return before[diagonal + e - 1]; };
        const bool down = k == -e || (k != e && at(k - 1) < at(k + 1));
        const int previous_k = down ? k + 1 : k - 1;
        const int previous_x = at(previous_k), previous_y = previous_x - previous_k;
        if (down)
          b_marks[previous_y] = true;
        else
          a_marks[previous_x] = true;
        x = previous_x;
        y = previous_y;
      }
      return true;
    }
  }
  return false;
}

// Middles that share less than half of the longer one's bytes are different
// lines rather than one line edited: marking the bytes they happen to share
// would only scatter the marks.
bool mostly_different(const std::vector<bool>& old_marks, const std::vector<bool>& new_marks) {
  const auto shared = static_cast<size_t>(std::count(old_marks.begin(), old_marks.end(), false));
  return shared * 2 < std::max(old_marks.size(), new_marks.size());
}

}  // namespace

LineChanges changed_bytes(std::string_view old_text, std::string_view new_text) {
  size_t prefix = 0;
  const size_t shorter = std::min(old_text.size(), new_text.size());
  while (prefix < shorter && old_text[prefix] == new_text[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix &&
         old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix])
    ++suffix;
  const std::string_view old_middle = old_text.substr(prefix, old_text.size() - prefix - suffix);
  const std::string_view new_middle = new_text.substr(prefix, new_text.size() - prefix - suffix);
  std::vector<bool> old_marks, new_marks;
  if (old_middle.empty() || new_middle.empty() || old_middle.size() > kLongestMiddle ||
      new_middle.size() > kLongestMiddle || !mark_edits(old_middle, new_middle, old_marks, new_marks) ||
      mostly_different(old_marks, new_marks)) {
    old_marks.assign(old_middle.size(), true);
    new_marks.assign(new_middle.size(), true);
  }
  return {spans_of(old_marks, prefix, old_text), spans_of(new_marks, prefix, new_text)};
}

}  // namespace engine
