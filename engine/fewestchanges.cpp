#include "engine/fewestchanges.h"

#include "engine/commonsplit.h"
#include "engine/lineclasses.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

bool stop_requested(const std::atomic<bool>& stop) { return stop.load(std::memory_order_relaxed); }

void check_line_count(std::size_t old_lines, std::size_t new_lines) {
  if (old_lines > kMaxLines || new_lines > kMaxLines) throw std::length_error("too many lines to compare");
}

void check_ids(std::span<const std::uint32_t> ids, std::uint32_t id_count) {
  if (std::any_of(ids.begin(), ids.end(), [id_count](std::uint32_t id) { return id >= id_count; })) {
    throw std::out_of_range("line class id not below the class count");
  }
}

// ---------------------------------------------------------------------------
// Line classes

struct HashedLine {
  std::string_view part;
  std::uint64_t hash;
};

// Open addressing with linear probing. A slot holds the low 32 bits of its
// class's hash (so that most texts that differ are told apart without reading
// them) and the class id + 1; 0 is a free slot. Each class keeps the number
// of its first line, old lines first, then new lines.
class ClassTable {
 public:
  ClassTable(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines,
             LineCompareOptions options)
      : old_lines_(old_lines), new_lines_(new_lines), options_(options) {
    const std::size_t lines = old_lines.size() + new_lines.size();
    // At most three quarters full even when no two lines are alike. Zeroed
    // pages from the system, each taken when the table first reaches it, so
    // that the table costs no time before the first look at a stop request.
    slot_count_ = lines + lines / 3 + 16;
    slots_.reset(static_cast<std::uint64_t*>(std::calloc(slot_count_, sizeof(std::uint64_t))));
    if (!slots_) throw std::bad_alloc();
    // Reserved whole, but a page is only taken when a class reaches it.
    first_line_.reserve(lines);
  }

  // The line's compared part and its hash; the slot where its search in the
  // table begins is fetched meanwhile.
  HashedLine hash_line(std::uint32_t line) const {
    HashedLine hashed{compared_part(text_of(line), options_), 0};
    hashed.hash = hash_text(hashed.part);
    __builtin_prefetch(&slots_[first_slot(hashed.hash)]);
    return hashed;
  }

  std::uint32_t class_of(std::uint32_t line, const HashedLine& hashed) {
    const std::uint64_t tag = hashed.hash & 0xFFFFFFFFu;
    std::size_t slot = first_slot(hashed.hash);
    for (;; slot = slot + 1 == slot_count_ ? 0 : slot + 1) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) break;
      if ((entry >> 32) != tag) continue;
      const auto id = static_cast<std::uint32_t>(entry) - 1;
      if (compared_part(text_of(first_line_[id]), options_) == hashed.part) return id;
    }
    const auto id = static_cast<std::uint32_t>(first_line_.size());
    first_line_.push_back(line);
    slots_[slot] = tag << 32 | (std::uint64_t{id} + 1);
    return id;
  }

  std::uint32_t count() const { return static_cast<std::uint32_t>(first_line_.size()); }

 private:
  // The top 32 bits of the hash scaled to the table's size.
  std::size_t first_slot(std::uint64_t hash) const {
    return static_cast<std::size_t>(((hash >> 32) * slot_count_) >> 32);
  }

  std::string_view text_of(std::uint32_t line) const {
    return line < old_lines_.size() ? old_lines_[line] : new_lines_[line - old_lines_.size()];
  }

  std::span<const std::string_view> old_lines_;
  std::span<const std::string_view> new_lines_;
  LineCompareOptions options_;
  struct Free {
    void operator()(std::uint64_t* slots) const { std::free(slots); }
  };
  std::unique_ptr<std::uint64_t[], Free> slots_;
  std::size_t slot_count_;
  std::vector<std::uint32_t> first_line_;
};

// Lines classified between two looks at the stop request: a few
// milliseconds even while each line still takes a fresh page of the table.
constexpr std::uint32_t kLinesPerStopCheck = 1u << 12;
// The search looks at the stop request at every step, whose diagonals it
// visits in a few milliseconds even with millions of lines, and within a
// step once its long runs of equal lines (which a step over repetitive text
// may meet on many diagonals) have compared this many lines: about a
// millisecond's work. Shorter runs cost it nothing to follow.
constexpr std::uint32_t kWorkPerStopCheck = 1u << 20;
constexpr std::int32_t kLongRun = 64;
// Lines hashed ahead of the one being classified, so that the table's slots
// for them are on their way from memory by the time they are looked at.
constexpr std::uint32_t kHashAhead = 16;

// ---------------------------------------------------------------------------
// The search

// The number of equal ids from a and b on, at most `most`. Past the first
// pair, four pairs at a time: long runs are followed at memory speed.
inline std::int32_t run_forward(const std::uint32_t* a, const std::uint32_t* b, std::int32_t most) {
  if (most <= 0 || *a != *b) return 0;
  std::int32_t run = 1;
  while (run + 4 <= most && std::memcmp(a + run, b + run, 4 * sizeof(std::uint32_t)) == 0) run += 4;
  while (run < most && a[run] == b[run]) ++run;
  return run;
}

// The number of equal ids just before a and b, at most `most`.
inline std::int32_t run_backward(const std::uint32_t* a, const std::uint32_t* b, std::int32_t most) {
  if (most <= 0 || a[-1] != b[-1]) return 0;
  std::int32_t run = 1;
  while (run + 4 <= most && std::memcmp(a - run - 4, b - run - 4, 4 * sizeof(std::uint32_t)) == 0) run += 4;
  while (run < most && a[-run - 1] == b[-run - 1]) ++run;
  return run;
}

// A part of the problem: old lines xoff .. xlim - 1 against new lines
// yoff .. ylim - 1. Diagonal k holds the points (x, y) with x - y = k.
// `distance` is the number of lines a shortest script of the part changes,
// when known.
struct Part {
  std::int32_t xoff, xlim, yoff, ylim;
  std::int64_t distance = -1;
};

struct Point {
  std::int32_t x, y;
};

// Myers' search for a split point visits about (D / 2)^2 diagonals in a part
// whose shortest script changes D lines, about 10 ns a visit where lines
// match often (a mispredicted branch or two); the bit-parallel split takes
// CommonSplitter::work word steps whatever the part, 1 to 2 ns each. So a
// part goes to Myers' search unless its distance is known and too large for
// it, and the search gives way to the split once it has visited a sixteenth
// as many diagonals as the split takes word steps: where the files differ
// throughout, about a quarter of the split's time is lost. Below the floor a
// part always goes to Myers' search: both are quick there, and Myers' search
// keeps the runs of equal lines where its scripts have always put them.
constexpr std::uint64_t kMyersVisitsFloor = 1u << 16;
constexpr std::uint64_t kWordStepsPerVisit = 16;

std::uint64_t myers_budget(const Part& part) {
  const std::uint64_t work = CommonSplitter::work(static_cast<std::uint64_t>(part.xlim - part.xoff),
                                                  static_cast<std::uint64_t>(part.ylim - part.yoff));
  return std::max(kMyersVisitsFloor, work / kWordStepsPerVisit);
}

bool too_far_apart_for_myers(const Part& part) {
  const auto half = static_cast<std::uint64_t>(part.distance) / 2;
  return part.distance >= 0 && half * half > myers_budget(part);
}

// Finds a shortest script part by part: each part is narrowed by its common
// prefix and suffix, then split at a point on a shortest path through it,
// until a part is left with lines of one side only, which are all changed.
// The split point is the middle snake of Myers' linear-space search, found
// by searching from both ends at once, or for parts whose sides differ too
// much for that, the bit-parallel split of a longest common subsequence.
class ScriptSearch {
 public:
  ScriptSearch(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::uint32_t id_count,
               std::uint8_t* a_changed, std::uint8_t* b_changed, const std::atomic<bool>& stop)
      : a_(a.data()),
        b_(b.data()),
        a_changed_(a_changed),
        b_changed_(b_changed),
        n_(static_cast<std::int32_t>(a.size())),
        m_(static_cast<std::int32_t>(b.size())),
        stop_(stop),
        splitter_(id_count) {
    // Diagonals -m-1 .. n+1; left unset: the search writes before it reads,
    // and pages it never reaches are never taken.
    const std::size_t diagonals = a.size() + b.size() + 3;
    forward_storage_ = std::make_unique_for_overwrite<std::int32_t[]>(diagonals);
    backward_storage_ = std::make_unique_for_overwrite<std::int32_t[]>(diagonals);
    forward_ = forward_storage_.get() + m_ + 1;
    backward_ = backward_storage_.get() + m_ + 1;
  }

  // Marks every line of a and b that the script deletes or inserts; false
  // when stopped.
  bool run() {
    std::vector<Part> parts{{0, n_, 0, m_}};
    while (!parts.empty()) {
      if (stop_requested(stop_)) return false;
      Part part = parts.back();
      parts.pop_back();
      narrow(part);
      if (part.xoff == part.xlim) {
        std::fill(b_changed_ + part.yoff, b_changed_ + part.ylim, 1);
      } else if (part.yoff == part.ylim) {
        std::fill(a_changed_ + part.xoff, a_changed_ + part.xlim, 1);
      } else if (!split(part, parts)) {
        return false;
      }
    }
    return true;
  }

 private:
  // Splits a narrowed part whose both sides hold lines into two, pushed so
  // that the first comes off next; false when stopped.
  bool split(const Part& part, std::vector<Part>& parts) {
    if (!too_far_apart_for_myers(part)) {
      if (const std::optional<Point> point = find_split(part, myers_budget(part))) {
        parts.push_back({point->x, part.xlim, point->y, part.ylim});
        parts.push_back({part.xoff, point->x, part.yoff, point->y});
        return true;
      }
      if (stop_requested(stop_)) return false;
    }
    const std::int32_t old_count = part.xlim - part.xoff, new_count = part.ylim - part.yoff;
    const std::optional<CommonSplit> common =
        splitter_.split({a_ + part.xoff, static_cast<std::size_t>(old_count)},
                        {b_ + part.yoff, static_cast<std::size_t>(new_count)}, stop_);
    if (!common) return false;
    const auto x = static_cast<std::int32_t>(common->x), y = static_cast<std::int32_t>(common->y);
    const std::int64_t after = std::int64_t{old_count - x} + (new_count - y) - 2 * std::int64_t{common->after};
    const std::int64_t before = std::int64_t{x} + y - 2 * std::int64_t{common->before};
    parts.push_back({part.xoff + x, part.xlim, part.yoff + y, part.ylim, after});
    parts.push_back({part.xoff, part.xoff + x, part.yoff, part.yoff + y, before});
    return true;
  }

  // Counts a long run of equal lines into `work`; whether a stop was
  // requested, once the work has grown large enough to ask.
  bool stop_due(std::uint32_t& work, std::int32_t run) const {
    work += static_cast<std::uint32_t>(run);
    if (work < kWorkPerStopCheck) return false;
    work = 0;
    return stop_requested(stop_);
  }

  void narrow(Part& part) const {
    while (part.xoff < part.xlim && part.yoff < part.ylim && a_[part.xoff] == b_[part.yoff]) {
      ++part.xoff;
      ++part.yoff;
    }
    while (part.xoff < part.xlim && part.yoff < part.ylim && a_[part.xlim - 1] == b_[part.ylim - 1]) {
      --part.xlim;
      --part.ylim;
    }
  }

  // A point on a shortest path through a narrowed part whose both sides hold
  // lines, other than its corners. Nothing when stopped, or once the search
  // has visited more than `budget` diagonals.
  std::optional<Point> find_split(const Part& part, std::uint64_t budget) {
    // Held apart from the members and the part: the arrays' stores could
    // otherwise change them as far as the compiler knows.
    const std::int32_t xoff = part.xoff, xlim = part.xlim, yoff = part.yoff, ylim = part.ylim;
    const std::uint32_t* const a = a_;
    const std::uint32_t* const b = b_;
    const std::int32_t dmin = xoff - ylim;
    const std::int32_t dmax = xlim - yoff;
    const std::int32_t fmid = xoff - yoff;
    const std::int32_t bmid = xlim - ylim;
    const bool odd = ((fmid - bmid) & 1) != 0;
    std::int32_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    std::int32_t* const fd = forward_;
    std::int32_t* const bd = backward_;
    fd[fmid] = xoff;
    bd[bmid] = xlim;
    // Lines compared in long runs since the last look at the stop request.
    std::uint32_t work = 0;
    std::uint64_t visits = 0;

    for (;;) {
      if (stop_requested(stop_) || visits > budget) return std::nullopt;

      // One more step forward on every diagonal within reach; each
      // diagonal's furthest point, then down its run of equal lines.
      if (fmin > dmin) {
        fd[--fmin - 1] = -1;
      } else {
        ++fmin;
      }
      if (fmax < dmax) {
        fd[++fmax + 1] = -1;
      } else {
        --fmax;
      }
      visits += static_cast<std::uint64_t>(fmax - fmin) / 2 + 1;
      for (std::int32_t d = fmax; d >= fmin; d -= 2) {
        const std::int32_t from_below = fd[d - 1], from_above = fd[d + 1];
        const std::int32_t x0 = from_below >= from_above ? from_below + 1 : from_above;
        const std::int32_t run = run_forward(a + x0, b + (x0 - d), std::min(xlim - x0, ylim - (x0 - d)));
        const std::int32_t x = x0 + run, y = x - d;
        fd[d] = x;
        if (run >= kLongRun && stop_due(work, run)) return std::nullopt;
        if (odd && bmin <= d && d <= bmax && bd[d] <= x) return Point{x, y};
      }

      // One more step backward, alike.
      if (bmin > dmin) {
        bd[--bmin - 1] = INT32_MAX;
      } else {
        ++bmin;
      }
      if (bmax < dmax) {
        bd[++bmax + 1] = INT32_MAX;
      } else {
        --bmax;
      }
      visits += static_cast<std::uint64_t>(bmax - bmin) / 2 + 1;
      for (std::int32_t d = bmax; d >= bmin; d -= 2) {
        const std::int32_t from_below = bd[d - 1], from_above = bd[d + 1];
        const std::int32_t x0 = from_below < from_above ? from_below : from_above - 1;
        const std::int32_t run = run_backward(a + x0, b + (x0 - d), std::min(x0 - xoff, x0 - d - yoff));
        const std::int32_t x = x0 - run, y = x - d;
        bd[d] = x;
        if (run >= kLongRun && stop_due(work, run)) return std::nullopt;
        if (!odd && fmin <= d && d <= fmax && x <= fd[d]) return Point{x, y};
      }
    }
  }

  const std::uint32_t* a_;
  const std::uint32_t* b_;
  std::uint8_t* a_changed_;
  std::uint8_t* b_changed_;
  std::int32_t n_, m_;
  const std::atomic<bool>& stop_;
  CommonSplitter splitter_;
  std::unique_ptr<std::int32_t[]> forward_storage_, backward_storage_;
  std::int32_t* forward_;   // furthest x reached forward on each diagonal
  std::int32_t* backward_;  // smallest x reached backward on each diagonal
};

// ---------------------------------------------------------------------------
// Lines that cannot be matched

// Marks with 1 the lines of each side whose class does not occur on the
// other side; true when it marked any.
bool mark_unmatchable(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                      std::uint32_t id_count, std::vector<std::uint8_t>& old_marks,
                      std::vector<std::uint8_t>& new_marks) {
  std::vector<std::uint8_t> sides(id_count);
  auto note = [&](std::span<const std::uint32_t> ids, std::uint8_t side) {
    for (std::uint32_t id : ids) sides[id] |= side;
  };
  note(old_ids, 1);
  note(new_ids, 2);
  bool any = false;
  auto mark = [&](std::span<const std::uint32_t> ids, std::vector<std::uint8_t>& marks) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      marks[i] = sides[ids[i]] != 3;
      any = any || marks[i];
    }
  };
  mark(old_ids, old_marks);
  mark(new_ids, new_marks);
  return any;
}

std::vector<std::uint32_t> unmarked(std::span<const std::uint32_t> ids, const std::vector<std::uint8_t>& marks) {
  std::vector<std::uint32_t> kept;
  kept.reserve(static_cast<std::size_t>(std::count(marks.begin(), marks.end(), 0)));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!marks[i]) kept.push_back(ids[i]);
  }
  return kept;
}

// Hands the marks of the unmarked lines' own search over to them.
void merge_marks(std::vector<std::uint8_t>& marks, const std::vector<std::uint8_t>& kept_marks) {
  std::size_t kept = 0;
  for (std::uint8_t& mark : marks) {
    if (!mark) mark = kept_marks[kept++];
  }
}

// The hunks of marked lines, numbered from `first` on. The unmarked lines of
// both sides pair off in order, so a hunk is the marked lines of both sides
// between two pairs.
std::vector<Change> hunks(const std::vector<std::uint8_t>& old_marks, const std::vector<std::uint8_t>& new_marks,
                          std::uint32_t first) {
  std::vector<Change> changes;
  const std::size_t n = old_marks.size(), m = new_marks.size();
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !old_marks[i] && !new_marks[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::size_t old_start = i, new_start = j;
    while (i < n && (old_marks[i] || j == m)) ++i;
    while (j < m && (new_marks[j] || i == n)) ++j;
    changes.push_back({static_cast<std::uint32_t>(first + old_start), static_cast<std::uint32_t>(i - old_start),
                       static_cast<std::uint32_t>(first + new_start), static_cast<std::uint32_t>(j - new_start)});
  }
  return changes;
}

}  // namespace

std::string_view compared_part(std::string_view line, LineCompareOptions options) {
  if (options.ignore_leading) {
    const std::size_t first = line.find_first_not_of(' ');
    line.remove_prefix(first == std::string_view::npos ? line.size() : first);
  }
  if (options.ignore_trailing) {
    const std::size_t last = line.find_last_not_of(' ');
    line.remove_suffix(line.size() - (last == std::string_view::npos ? 0 : last + 1));
  }
  return line;
}

LineClasses classify_lines(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines,
                           LineCompareOptions options, const std::atomic<bool>& stop) {
  check_line_count(old_lines.size(), new_lines.size());
  LineClasses classes;
  ClassTable table(old_lines, new_lines, options);
  // Filled in order, each page as it is reached.
  classes.old_ids.reserve(old_lines.size());
  classes.new_ids.reserve(new_lines.size());
  const auto total = static_cast<std::uint32_t>(old_lines.size() + new_lines.size());
  const auto old_count = static_cast<std::uint32_t>(old_lines.size());
  std::array<HashedLine, kHashAhead> ahead;
  auto hash_ahead = [&](std::uint64_t line) {
    if (line < total) ahead[line % kHashAhead] = table.hash_line(static_cast<std::uint32_t>(line));
  };
  for (std::uint32_t line = 0; line < kHashAhead; ++line) hash_ahead(line);
  for (std::uint32_t line = 0; line < total; ++line) {
    if (line % kLinesPerStopCheck == 0 && stop_requested(stop)) {
      classes.stopped = true;
      return classes;
    }
    const HashedLine hashed = ahead[line % kHashAhead];
    hash_ahead(std::uint64_t{line} + kHashAhead);
    const std::uint32_t id = table.class_of(line, hashed);
    (line < old_count ? classes.old_ids : classes.new_ids).push_back(id);
  }
  classes.count = table.count();
  return classes;
}

EditScript fewest_changes(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                          std::uint32_t id_count, const std::atomic<bool>& stop) {
  check_line_count(old_ids.size(), new_ids.size());
  check_ids(old_ids, id_count);
  check_ids(new_ids, id_count);
  EditScript script;

  // A common prefix and suffix are equal lines of every shortest script.
  const std::size_t prefix = static_cast<std::size_t>(
      std::mismatch(old_ids.begin(), old_ids.end(), new_ids.begin(), new_ids.end()).first - old_ids.begin());
  const std::size_t most_suffix = std::min(old_ids.size(), new_ids.size()) - prefix;
  std::size_t suffix = 0;
  while (suffix < most_suffix && old_ids[old_ids.size() - 1 - suffix] == new_ids[new_ids.size() - 1 - suffix]) {
    ++suffix;
  }
  const auto old_middle = old_ids.subspan(prefix, old_ids.size() - prefix - suffix);
  const auto new_middle = new_ids.subspan(prefix, new_ids.size() - prefix - suffix);
  if (old_middle.empty() && new_middle.empty()) return script;

  std::vector<std::uint8_t> old_marks(old_middle.size()), new_marks(new_middle.size());
  const bool unmatchable = mark_unmatchable(old_middle, new_middle, id_count, old_marks, new_marks);
  if (stop_requested(stop)) {
    script.stopped = true;
    return script;
  }
  auto search = [&](std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::uint8_t* a_marks,
                    std::uint8_t* b_marks) {
    ScriptSearch searching(a, b, id_count, a_marks, b_marks, stop);
    script.stopped = !searching.run();
  };
  if (!unmatchable) {
    search(old_middle, new_middle, old_marks.data(), new_marks.data());
  } else {
    const std::vector<std::uint32_t> old_kept = unmarked(old_middle, old_marks);
    const std::vector<std::uint32_t> new_kept = unmarked(new_middle, new_marks);
    std::vector<std::uint8_t> old_kept_marks(old_kept.size()), new_kept_marks(new_kept.size());
    search(old_kept, new_kept, old_kept_marks.data(), new_kept_marks.data());
    merge_marks(old_marks, old_kept_marks);
    merge_marks(new_marks, new_kept_marks);
  }
  if (!script.stopped) script.changes = hunks(old_marks, new_marks, static_cast<std::uint32_t>(prefix));
  return script;
}

EditScript fewest_changes(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines,
                          LineCompareOptions options, const std::atomic<bool>& stop) {
  LineClasses classes = classify_lines(old_lines, new_lines, options, stop);
  if (classes.stopped) {
    EditScript stopped;
    stopped.stopped = true;
    return stopped;
  }
  return fewest_changes(classes.old_ids, classes.new_ids, classes.count, stop);
}

}  // namespace engine
