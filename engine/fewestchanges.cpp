#include "engine/fewestchanges.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// A 64-bit hash of a text, 8 bytes a step.
std::uint64_t hash_text(std::string_view text) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = text.size() * kOdd;
  const char* bytes = text.data();
  std::size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kOdd;
    hash ^= hash >> 32;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, left);
    hash = (hash ^ word) * kOdd;
  }
  // Every input bit reaches the top bits, which pick the slot.
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 29;
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 32);
}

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
struct Part {
  std::int32_t xoff, xlim, yoff, ylim;
};

struct Point {
  std::int32_t x, y;
};

// Where a part is split: into the parts before `from`, from `from` to `to`,
// and after `to`. One point when both are alike.
struct Split {
  Point from, to;
};

// Myers' linear-space search: each part is narrowed by its common prefix and
// suffix, then split at a point on a shortest path through it (the middle
// snake), found by searching from both ends at once, until a part is left
// with lines of one side only, which are all changed.
class ScriptSearch {
 public:
  ScriptSearch(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b, std::uint8_t* a_changed,
               std::uint8_t* b_changed, std::uint32_t cost_limit, const std::atomic<bool>& stop)
      : a_(a.data()),
        b_(b.data()),
        a_changed_(a_changed),
        b_changed_(b_changed),
        n_(static_cast<std::int32_t>(a.size())),
        m_(static_cast<std::int32_t>(b.size())),
        cost_limit_(cost_limit),
        stop_(stop) {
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
      } else {
        const std::optional<Split> split = find_split(part);
        if (!split) return false;
        parts.push_back({split->to.x, part.xlim, split->to.y, part.ylim});
        if (split->to.x != split->from.x || split->to.y != split->from.y) {
          parts.push_back({split->from.x, split->to.x, split->from.y, split->to.y});
        }
        parts.push_back({part.xoff, split->from.x, part.yoff, split->from.y});
      }
    }
    return true;
  }

  bool cut_short() const { return cut_short_; }

 private:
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
  // lines, other than its corners; past the cost limit, the points that the
  // search has reached furthest from either end (furthest_reach). Nothing
  // when stopped.
  std::optional<Split> find_split(const Part& part) {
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

    for (std::uint32_t cost = 1;; ++cost) {
      if (stop_requested(stop_)) return std::nullopt;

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
      for (std::int32_t d = fmax; d >= fmin; d -= 2) {
        const std::int32_t from_below = fd[d - 1], from_above = fd[d + 1];
        const std::int32_t x0 = from_below >= from_above ? from_below + 1 : from_above;
        const std::int32_t run = run_forward(a + x0, b + (x0 - d), std::min(xlim - x0, ylim - (x0 - d)));
        const std::int32_t x = x0 + run, y = x - d;
        fd[d] = x;
        if (run >= kLongRun && stop_due(work, run)) return std::nullopt;
        if (odd && bmin <= d && d <= bmax && bd[d] <= x) return Split{{x, y}, {x, y}};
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
      for (std::int32_t d = bmax; d >= bmin; d -= 2) {
        const std::int32_t from_below = bd[d - 1], from_above = bd[d + 1];
        const std::int32_t x0 = from_below < from_above ? from_below : from_above - 1;
        const std::int32_t run = run_backward(a + x0, b + (x0 - d), std::min(x0 - xoff, x0 - d - yoff));
        const std::int32_t x = x0 - run, y = x - d;
        bd[d] = x;
        if (run >= kLongRun && stop_due(work, run)) return std::nullopt;
        if (!odd && fmin <= d && d <= fmax && x <= fd[d]) return Split{{x, y}, {x, y}};
      }

      if (cost >= cost_limit_) {
        if (std::optional<Split> split = furthest_reach(part, fmin, fmax, bmin, bmax)) {
          cut_short_ = true;
          return split;
        }
      }
    }
  }

  // Past the cost limit: of the forward points the one with the largest
  // x + y, of the backward points the one with the smallest. The part up to
  // the first (from the second) costs no more than the search's steps, so it
  // is solved exactly; only the part between them may be cut short again.
  // When the two do not lie in order, the one further from where its search
  // began alone.
  std::optional<Split> furthest_reach(const Part& part, std::int32_t fmin, std::int32_t fmax, std::int32_t bmin,
                                      std::int32_t bmax) const {
    const std::int64_t start = std::int64_t{part.xoff} + part.yoff;
    const std::int64_t end = std::int64_t{part.xlim} + part.ylim;
    std::optional<Point> forward, backward;
    std::int64_t forward_reach = 0, backward_reach = 0;
    auto consider = [&](std::int32_t x, std::int32_t d, std::int64_t reach, std::optional<Point>& best,
                        std::int64_t& best_reach) {
      const std::int32_t y = x - d;
      const bool inside = part.xoff <= x && x <= part.xlim && part.yoff <= y && y <= part.ylim;
      const bool corner = (x == part.xoff && y == part.yoff) || (x == part.xlim && y == part.ylim);
      if (inside && !corner && reach > best_reach) {
        best = Point{x, y};
        best_reach = reach;
      }
    };
    for (std::int32_t d = fmax; d >= fmin; d -= 2) {
      consider(forward_[d], d, 2 * std::int64_t{forward_[d]} - d - start, forward, forward_reach);
    }
    for (std::int32_t d = bmax; d >= bmin; d -= 2) {
      consider(backward_[d], d, end - (2 * std::int64_t{backward_[d]} - d), backward, backward_reach);
    }
    if (forward && backward && forward->x <= backward->x && forward->y <= backward->y) {
      return Split{*forward, *backward};
    }
    if (forward && forward_reach >= backward_reach) return Split{*forward, *forward};
    if (backward) return Split{*backward, *backward};
    return std::nullopt;
  }

  const std::uint32_t* a_;
  const std::uint32_t* b_;
  std::uint8_t* a_changed_;
  std::uint8_t* b_changed_;
  std::int32_t n_, m_;
  std::uint32_t cost_limit_;
  const std::atomic<bool>& stop_;
  bool cut_short_ = false;
  std::unique_ptr<std::int32_t[]> forward_storage_, backward_storage_;
  std::int32_t* forward_;   // furthest x reached forward on each diagonal
  std::int32_t* backward_;  // smallest x reached backward on each diagonal
};

// A search cut short at cost limit L has taken about L * L diagonal steps and
// leaves a part that is shorter by about L lines or more, so a whole search
// costs about (N + M) * L steps at most. A limit of the square root of the
// number of lines keeps that within (N + M)^1.5; below 4096 the scripts grow
// longer for little time saved (two files of 100,000 lines drawn at random
// from 16 texts: 0.2% longer than a shortest script, at 4096, in about 2 s).
constexpr std::uint32_t kMinCostLimit = 4096;

std::uint32_t auto_cost_limit(std::size_t old_lines, std::size_t new_lines) {
  const double lines = static_cast<double>(old_lines + new_lines);
  return std::max<std::uint32_t>(kMinCostLimit, static_cast<std::uint32_t>(std::sqrt(lines)));
}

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
                          std::uint32_t id_count, const std::atomic<bool>& stop, std::uint32_t cost_limit) {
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
    const std::uint32_t limit = cost_limit == kAutoCostLimit ? auto_cost_limit(a.size(), b.size()) : cost_limit;
    ScriptSearch searching(a, b, a_marks, b_marks, limit, stop);
    script.stopped = !searching.run();
    script.shortest = !searching.cut_short();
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
                          LineCompareOptions options, const std::atomic<bool>& stop, std::uint32_t cost_limit) {
  LineClasses classes = classify_lines(old_lines, new_lines, options, stop);
  if (classes.stopped) {
    EditScript stopped;
    stopped.stopped = true;
    return stopped;
  }
  return fewest_changes(classes.old_ids, classes.new_ids, classes.count, stop, cost_limit);
}

}  // namespace engine
