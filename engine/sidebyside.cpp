#include "engine/sidebyside.h"

#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>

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
  layouts_.clear();
  changed_lines_[0].clear();
  changed_lines_[1].clear();
  too_many_changed_lines_ = false;
  moves_.clear();
  moves_by_new_.clear();
  moved_in_run_.clear();
  cursors_[0] = cursors_[1] = {};
}

Alignment::Update Alignment::update() {
  // A copy shown stands until the edited files' comparison is taken in whole.
  if (held()) return Update::none;
  Update update = Update::none;
  if (results_.clears() != clears_) {
    clears_ = results_.clears();
    reset();
    update = Update::replaced;
  }
  // The panes show the latest run alone: a run that started after the one
  // being read replaces its rows.
  const size_t runs = results_.runs();
  if (at_.run + 1 < runs || (!blocks_.empty() && blocks_.back().run + 1 < runs)) {
    if (rows_ > 0) update = Update::replaced;
    reset();
    at_.run = runs - 1;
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
  lay_out_change(blocks_.size() - 1, true);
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
  find_moves(static_cast<std::uint32_t>(at_.run));
}

size_t Alignment::rows() const { return static_cast<size_t>(rows_); }

size_t Alignment::block_of(size_t row) const {
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), std::uint64_t{row},
                                [](std::uint64_t r, const Block& block) { return r < block.first_row; });
  return static_cast<size_t>(after - blocks_.begin()) - 1;
}

SideLine Alignment::side_of(const Block& block, std::uint64_t k, bool new_side) const {
  if (block.layout.end > block.layout.first) {
    const PairedRow& laid = layouts_[block.layout.first + k];
    k = new_side ? laid.new_index : laid.old_index;
  }
  const std::uint32_t count = new_side ? block.new_count : block.old_count;
  if (k >= count) return {};
  const std::uint32_t line = (new_side ? block.new_first : block.old_first) + static_cast<std::uint32_t>(k);
  if (block.equal) return {SideKind::equal, line};
  const Block::Range& passed = new_side ? block.new_passed : block.old_passed;
  SideLine side{new_side ? SideKind::inserted : SideKind::deleted, line};
  if (passed_over(passed_[new_side], passed.first, passed.end, line)) side.kind = SideKind::passed;
  if (const Move* move = move_of(block.run, new_side, line)) {
    side.moved = true;
    side.partner = new_side ? line - move->new_first + move->old_first : line - move->old_first + move->new_first;
  }
  return side;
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
  return line_text(aligned.run, new_side, side.line);
}

Encoding Alignment::encoding(size_t index, bool new_side) const {
  if (held()) return held_encodings_[new_side];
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

size_t Alignment::change_of_row(size_t row) const {
  if (row >= rows_) return SIZE_MAX;
  const size_t block = block_of(row);
  auto it = std::lower_bound(changes_.begin(), changes_.end(), block);
  return it != changes_.end() && *it == block ? static_cast<size_t>(it - changes_.begin()) : SIZE_MAX;
}

ChangeLines Alignment::change_lines(size_t change) const {
  const Block& block = blocks_[changes_[change]];
  return {{block.old_first, block.old_count}, {block.new_first, block.new_count}};
}

// ------------------------------------------------------ similar lines and moved blocks

namespace {

// Lines are set against each other by their first bytes only: a line of
// megabytes would cost a change far more than a few milliseconds.
constexpr size_t kMostComparedBytes = 4096;
// The lines of changes kept in a run to find the blocks moved: enough for
// any pair a person reads, and never a pause of the window for files that
// share nothing.
constexpr size_t kMostChangedLines = 250'000;
// A block counts as moved with this many lines that are not blank: fewer
// lines found again elsewhere are as likely a coincidence as a move.
constexpr std::uint32_t kLeastMovedLines = 3;

bool blank_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; });
}

}  // namespace

std::string_view Alignment::line_text(std::uint32_t run, bool new_side, std::uint32_t line) const {
  if (edits_) {
    const EditedText& edited = edits_->side(new_side);
    if (line >= edited.lines()) return {};
    const size_t start = edited.line_start(line);
    std::string_view whole = std::string_view(edited.bytes()).substr(start, edited.line_start(line + 1) - start);
    if (whole.ends_with('\n')) whole.remove_suffix(1);
    return without_end_mark(whole.data(), whole.size());
  }
  const char* start = line_start(run, new_side, line);
  if (!start) return {};
  return without_end_mark(start, std::strlen(start));
}

// A change that has become whole: its lines are kept to find the moved
// blocks (keep), and its rows laid out by how alike its lines are, the lines
// of blocks moved elsewhere facing bands.
void Alignment::lay_out_change(size_t block_index, bool keep) {
  Block& change = blocks_[block_index];
  if (!change.changed()) return;
  if (keep && !too_many_changed_lines_ &&
      (changed_lines_[0].size() + change.old_count > kMostChangedLines ||
       changed_lines_[1].size() + change.new_count > kMostChangedLines)) {
    too_many_changed_lines_ = true;
    changed_lines_[0].clear();
    changed_lines_[1].clear();
  }
  keep = keep && !too_many_changed_lines_;
  std::vector<std::string_view> texts[2];
  std::vector<bool> alone[2];
  bool any_alone = false;
  for (int side = 0; side < 2; ++side) {
    const bool new_side = side == 1;
    const std::uint32_t first = new_side ? change.new_first : change.old_first;
    const std::uint32_t count = new_side ? change.new_count : change.old_count;
    alone[side].resize(count);
    for (std::uint32_t k = 0; k < count; ++k)
      any_alone |= alone[side][k] = move_of(change.run, new_side, first + k) != nullptr;
  }
  const bool pairing = worth_pairing(change.old_count, change.new_count) || any_alone;
  if (!pairing && !keep) {
    change.layout = {};
    return;
  }
  for (int side = 0; side < 2; ++side) {
    const bool new_side = side == 1;
    const std::uint32_t first = new_side ? change.new_first : change.old_first;
    const std::uint32_t count = new_side ? change.new_count : change.old_count;
    for (std::uint32_t line = first; line < first + count; ++line) {
      const std::string_view text = line_text(change.run, new_side, line);
      if (keep)
        changed_lines_[side].push_back({line, static_cast<std::uint32_t>(block_index),
                                        std::hash<std::string_view>{}(text), blank_text(text)});
      if (pairing) texts[side].push_back(text.substr(0, kMostComparedBytes));
    }
  }
  change.layout = {};
  if (!pairing) return;
  const std::vector<PairedRow> rows = pair_lines(texts[0], texts[1], alone[0], alone[1]);
  if (rows.empty()) return;
  change.layout.first = static_cast<std::uint32_t>(layouts_.size());
  layouts_.insert(layouts_.end(), rows.begin(), rows.end());
  change.layout.end = static_cast<std::uint32_t>(layouts_.size());
}

// A moved block is a run of old lines of changes that stands, line for line
// the same, as a run of new lines elsewhere: in another change, or in the same
// change without facing them. It is found from a line
// that is the only one of its text among the changed old lines and among the
// changed new lines, so unambiguous, and grows from there up and down while
// the lines on both sides go on alike; repeated lines alone (closing braces,
// a stanza that comes back) never start one.
void Alignment::find_moves(std::uint32_t run) {
  if (moved_in_run_.size() <= run) moved_in_run_.resize(run + 1, 0);
  const std::vector<ChangedLine>& old_lines = changed_lines_[0];
  const std::vector<ChangedLine>& new_lines = changed_lines_[1];
  struct Seen {
    std::uint32_t old_count = 0, new_count = 0;
    size_t old_at = 0, new_at = 0;
  };
  std::unordered_map<std::uint64_t, Seen> seen;
  seen.reserve(old_lines.size() + new_lines.size());
  for (size_t p = 0; p < old_lines.size(); ++p) {
    if (old_lines[p].blank) continue;
    Seen& s = seen[old_lines[p].hash];
    ++s.old_count;
    s.old_at = p;
  }
  for (size_t q = 0; q < new_lines.size(); ++q) {
    if (new_lines[q].blank) continue;
    auto it = seen.find(new_lines[q].hash);
    if (it == seen.end()) continue;
    ++it->second.new_count;
    it->second.new_at = q;
  }
  auto follows = [](const std::vector<ChangedLine>& lines, size_t at) {
    return lines[at].line == lines[at - 1].line + 1;
  };
  std::vector<bool> old_taken(old_lines.size()), new_taken(new_lines.size());
  const size_t before = moves_.size();
  for (size_t p = 0; p < old_lines.size(); ++p) {
    if (old_taken[p] || old_lines[p].blank) continue;
    const Seen& s = seen[old_lines[p].hash];
    if (s.old_count != 1 || s.new_count != 1) continue;
    const size_t q = s.new_at;
    // Lines of one change that face each other are shown side by side already.
    if (new_taken[q] || (old_lines[p].block == new_lines[q].block &&
                         row_of(run, false, old_lines[p].line) == row_of(run, true, new_lines[q].line)))
      continue;
    size_t p0 = p, q0 = q, p1 = p, q1 = q;
    while (p0 > 0 && q0 > 0 && follows(old_lines, p0) && follows(new_lines, q0) && !old_taken[p0 - 1] &&
           !new_taken[q0 - 1] && old_lines[p0 - 1].hash == new_lines[q0 - 1].hash)
      --p0, --q0;
    while (p1 + 1 < old_lines.size() && q1 + 1 < new_lines.size() && follows(old_lines, p1 + 1) &&
           follows(new_lines, q1 + 1) && !old_taken[p1 + 1] && !new_taken[q1 + 1] &&
           old_lines[p1 + 1].hash == new_lines[q1 + 1].hash)
      ++p1, ++q1;
    std::uint32_t not_blank = 0;
    for (size_t k = 0; k <= p1 - p0; ++k) {
      old_taken[p0 + k] = new_taken[q0 + k] = true;
      not_blank += !old_lines[p0 + k].blank;
    }
    if (not_blank >= kLeastMovedLines)
      moves_.push_back({run, old_lines[p0].line, new_lines[q0].line, static_cast<std::uint32_t>(p1 - p0 + 1)});
  }
  moved_in_run_[run] = static_cast<std::uint32_t>(moves_.size() - before);
  // Found in old line order; the index by new line is sorted anew.
  index_moves_by_new();
  // The changes that hold an end of a moved block are laid out again, their
  // moved lines facing bands; the rows from the first of them on move down.
  std::vector<std::uint32_t> touched;
  for (size_t k = before; k < moves_.size(); ++k) {
    for (bool new_side : {false, true}) {
      const std::uint32_t first = new_side ? moves_[k].new_first : moves_[k].old_first;
      const size_t row = row_of(run, new_side, first);
      if (row != SIZE_MAX) touched.push_back(static_cast<std::uint32_t>(block_of(row)));
    }
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (std::uint32_t block : touched) lay_out_change(block, false);
  if (!touched.empty()) {
    for (size_t b = touched.front() + 1; b < blocks_.size(); ++b) blocks_[b].first_row = blocks_[b - 1].end_row();
    rows_ = blocks_.back().end_row();
  }
  changed_lines_[0].clear();
  changed_lines_[1].clear();
  too_many_changed_lines_ = false;
}

const Alignment::Move* Alignment::move_of(std::uint32_t run, bool new_side, std::uint32_t line) const {
  if (moves_.empty()) return nullptr;
  const auto key = std::pair(run, line);
  const Move* move = nullptr;
  if (new_side) {
    auto after = std::upper_bound(moves_by_new_.begin(), moves_by_new_.end(), key, [this](auto k, std::uint32_t m) {
      return k < std::pair(moves_[m].run, moves_[m].new_first);
    });
    if (after == moves_by_new_.begin()) return nullptr;
    move = &moves_[*std::prev(after)];
  } else {
    auto after = std::upper_bound(moves_.begin(), moves_.end(), key,
                                  [](auto k, const Move& m) { return k < std::pair(m.run, m.old_first); });
    if (after == moves_.begin()) return nullptr;
    move = &*std::prev(after);
  }
  const std::uint32_t first = new_side ? move->new_first : move->old_first;
  return move->run == run && line - first < move->count ? move : nullptr;
}

size_t Alignment::row_of(std::uint32_t run, bool new_side, std::uint32_t line) const {
  auto first_of = [new_side](const Block& b) { return new_side ? b.new_first : b.old_first; };
  auto count_of = [new_side](const Block& b) { return new_side ? b.new_count : b.old_count; };
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), std::pair(run, line),
                                [&](auto key, const Block& b) { return key < std::pair(b.run, first_of(b)); });
  while (after != blocks_.begin()) {
    const Block& block = *--after;
    if (block.run != run) break;
    const std::uint32_t k = line - first_of(block);
    if (k >= count_of(block)) {
      if (count_of(block) > 0) break;  // the line lies past this block: no block holds it
      continue;
    }
    if (block.layout.end == block.layout.first) return static_cast<size_t>(block.first_row + k);
    for (std::uint32_t r = block.layout.first; r < block.layout.end; ++r) {
      const PairedRow& laid = layouts_[r];
      if ((new_side ? laid.new_index : laid.old_index) == k)
        return static_cast<size_t>(block.first_row + (r - block.layout.first));
    }
    break;
  }
  return SIZE_MAX;
}

size_t Alignment::partner_row(size_t index, bool new_side) const {
  const AlignedRow aligned = row(index);
  const SideLine& side = new_side ? aligned.new_side : aligned.old_side;
  if (!side.moved) return SIZE_MAX;
  return row_of(aligned.run, !new_side, side.partner);
}

// ------------------------------------------------------------ a copy shown

void Alignment::take_copy(std::span<const size_t> changes, CopyDirection direction, const TextEdits& edits) {
  const bool to_new = direction == CopyDirection::to_right;
  std::vector<bool> copied(blocks_.size());
  for (size_t change : changes) copied[changes_[change]] = true;
  const std::vector<std::uint32_t> touched = drop_moves_into(copied);
  shift_after_copy(copied, to_new);
  hold(edits);
  for (std::uint32_t block : touched) lay_out_change(block, false);
  changes_.clear();
  std::uint64_t row = 0;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    blocks_[b].first_row = row;
    row = blocks_[b].end_row();
    if (blocks_[b].changed()) changes_.push_back(b);
  }
  rows_ = row;
}

// The moves with an end in a copied change are no more: those lines now
// match. Gives the other changes that held an end of one, to be laid out again.
std::vector<std::uint32_t> Alignment::drop_moves_into(const std::vector<bool>& copied) {
  auto block_holding = [this](std::uint32_t run, bool new_side, std::uint32_t line) {
    const size_t row = row_of(run, new_side, line);
    return row == SIZE_MAX ? SIZE_MAX : block_of(row);
  };
  auto is_copied = [&copied](size_t block) { return block != SIZE_MAX && copied[block]; };
  std::vector<Move> kept;
  std::vector<std::uint32_t> touched;
  for (const Move& move : moves_) {
    const size_t old_block = block_holding(move.run, false, move.old_first);
    const size_t new_block = block_holding(move.run, true, move.new_first);
    if (!is_copied(old_block) && !is_copied(new_block)) {
      kept.push_back(move);
      continue;
    }
    --moved_in_run_[move.run];
    for (size_t block : {old_block, new_block})
      if (block != SIZE_MAX && !copied[block]) touched.push_back(static_cast<std::uint32_t>(block));
  }
  moves_ = std::move(kept);
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return touched;
}

// Each copied change becomes matched lines, as many on the target side as
// the source has; the target's lines after it, and what names them (lines
// passed over, moved blocks), move by what the copies before them added.
void Alignment::shift_after_copy(const std::vector<bool>& copied, bool to_new) {
  const int target = to_new ? 1 : 0;
  std::int64_t delta = 0;
  // From each copied change's end on (as the target stood), the shift there.
  std::vector<std::pair<std::uint32_t, std::int64_t>> shifts;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    Block& block = blocks_[b];
    std::uint32_t& first = to_new ? block.new_first : block.old_first;
    std::uint32_t& count = to_new ? block.new_count : block.old_count;
    const std::uint32_t source_count = to_new ? block.old_count : block.new_count;
    const std::uint32_t end_before = first + count;
    first = static_cast<std::uint32_t>(first + delta);
    if (!copied[b]) {
      const Block::Range& passed = to_new ? block.new_passed : block.old_passed;
      for (std::uint32_t p = passed.first; p < passed.end; ++p)
        passed_[target][p] = static_cast<std::uint32_t>(passed_[target][p] + delta);
      continue;
    }
    delta += std::int64_t{source_count} - count;
    shifts.emplace_back(end_before, delta);
    count = source_count;
    block.equal = true;
    block.deleted = block.inserted = 0;
    block.old_passed = block.new_passed = {};
    block.layout = {};
  }
  for (Move& move : moves_) {
    std::uint32_t& first = to_new ? move.new_first : move.old_first;
    auto after = std::upper_bound(shifts.begin(), shifts.end(), first,
                                  [](std::uint32_t line, const auto& shift) { return line < shift.first; });
    if (after != shifts.begin()) first = static_cast<std::uint32_t>(first + std::prev(after)->second);
  }
  index_moves_by_new();
}

void Alignment::index_moves_by_new() {
  moves_by_new_.resize(moves_.size());
  for (size_t k = 0; k < moves_.size(); ++k) moves_by_new_[k] = static_cast<std::uint32_t>(k);
  std::sort(moves_by_new_.begin(), moves_by_new_.end(), [this](std::uint32_t x, std::uint32_t y) {
    return std::pair(moves_[x].run, moves_[x].new_first) < std::pair(moves_[y].run, moves_[y].new_first);
  });
}

Alignment::Kept Alignment::kept() const {
  return {blocks_, changes_, {passed_[0], passed_[1]}, layouts_, moves_, rows_};
}

// The kept rows may name the run they came from by another number: they
// stand for the first.
void Alignment::show_kept(const Kept& rows, const TextEdits& edits) {
  hold(edits);
  const std::uint32_t run = 0;
  blocks_ = rows.blocks;
  for (Block& block : blocks_) block.run = run;
  changes_ = rows.changes;
  passed_[0] = rows.passed[0];
  passed_[1] = rows.passed[1];
  layouts_ = rows.layouts;
  moves_ = rows.moves;
  for (Move& move : moves_) move.run = run;
  index_moves_by_new();
  moved_in_run_.assign(run + 1, 0);
  moved_in_run_[run] = static_cast<std::uint32_t>(moves_.size());
  rows_ = rows.rows;
}

// From now on every line is read from the edited images: the runs' images
// are let go (the edited files' comparison makes its own), all but the
// encodings the latest run read the files in.
void Alignment::hold(const TextEdits& edits) {
  if (!held() && !runs_.empty())
    for (const bool new_side : {false, true})
      if (const Image* image = runs_.back().image[new_side].get()) held_encodings_[new_side] = image->encoding;
  runs_.clear();
  cursors_[0] = cursors_[1] = {};
  edits_ = &edits;
}

void Alignment::release() {
  edits_ = nullptr;
  reset();
  clears_ = results_.clears();
}

Alignment::Totals Alignment::totals() const {
  Totals totals;
  for (const Block& block : blocks_) {
    totals.deleted += block.deleted;
    totals.inserted += block.inserted;
    if (block.equal) totals.equal += block.old_count;
  }
  return totals;
}

}  // namespace engine
