// Aligned hex comparison: two buffers that slide along the files, a walk in
// step with memcmp while they agree, and at a difference a search for where
// they agree again, cheapest first.
#include "engine/hexalign.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace engine {

void AlignedCounts::add(const AlignedDifference& d) {
  ++differences;
  const std::uint64_t paired = std::min(d.old_length, d.new_length);
  changed += paired;
  deleted += d.old_length - paired;
  inserted += d.new_length - paired;
}

namespace {

constexpr size_t kGram = 8;             // bytes that must agree for the files to agree again
constexpr size_t kNearRanges[] = {64, 512, 4096};  // the near windows, tried in turn
constexpr size_t kAnchorRanges[] = {64 << 10, 1 << 20, kReach};
constexpr size_t kHashWindow = 64;      // the bytes an anchor's hash depends on
constexpr unsigned kAnchorBits = 9;     // one place in 512 is an anchor
constexpr size_t kAnchorGap = 64;       // anchors of one file at least this far apart
constexpr int kAnchorTries = 8;         // confirmed anchor matches weighed against each other
constexpr size_t kRead = 256 << 10;     // read at a time while the files agree
constexpr size_t kLookahead = kReach + kGram;
constexpr size_t kPage = 4096;
// Room for twice the lookahead, so that the bytes held move to the buffer's
// start at most once for every kLookahead bytes walked, not at every difference.
constexpr size_t kCapacity = 2 * kLookahead + 2 * kRead + kPage;

std::uint64_t load64(const unsigned char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, 8);
  return value;
}

// The rolling hash's byte table: fixed pseudo-random values, so anchors fall
// on the same content in every run.
constexpr std::array<std::uint64_t, 256> make_gear() {
  std::array<std::uint64_t, 256> gear{};
  std::uint64_t state = 0x5EED;
  for (auto& g : gear) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    g = z ^ (z >> 31);
  }
  return gear;
}
constexpr std::array<std::uint64_t, 256> kGear = make_gear();

// How many bytes from the start of both agree, up to n.
size_t agreeing_prefix(const unsigned char* a, const unsigned char* b, size_t n) {
  constexpr size_t kBlock = 4096;
  size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
  while (i + 8 <= n && load64(a + i) == load64(b + i)) i += 8;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

bool uniform(const unsigned char* at, size_t n) { return n < 2 || std::memcmp(at, at + 1, n - 1) == 0; }

// One file's bytes from the walk's position on: read in small pieces while
// the files agree (so the walk stays in the processor's cache), and as far
// as kLookahead at a difference. Reads go to page-aligned places: the
// system copies into them at twice the speed of unaligned ones.
class Lookahead {
 public:
  explicit Lookahead(InputFile& file)
      : file_(file), bytes_(static_cast<unsigned char*>(::operator new[](kCapacity, std::align_val_t{kPage}))) {}

  // Holds the bytes from pos on (never before a position held earlier): at
  // least `need` of them, or all the file still has.
  void hold(std::uint64_t pos, size_t need) {
    size_t from = static_cast<size_t>(pos - base_);
    if (length_ - from >= need || ended_) return;
    if (from + need + kPage > kCapacity || length_ - from < kRead / 4) {
      // The bytes kept move to just before a page boundary, where the next read goes.
      const size_t kept = length_ - from;
      const size_t pad = (kPage - kept % kPage) % kPage;
      std::memmove(bytes_.get() + pad, bytes_.get() + from, kept);
      length_ = pad + kept;
      base_ = pos - pad;
      from = pad;
    }
    while (length_ - from < need && !ended_) {
      const size_t room = std::min(kCapacity - length_, std::max(kRead, need - (length_ - from)));
      const size_t got = file_.read({reinterpret_cast<char*>(bytes_.get()) + length_, room});
      if (got == 0) ended_ = true;
      length_ += got;
    }
  }
  // The bytes held from pos on.
  size_t held(std::uint64_t pos) const { return static_cast<size_t>(base_ + length_ - pos); }
  const unsigned char* at(std::uint64_t pos) const { return bytes_.get() + (pos - base_); }
  // The file's end has been read: what is held is all there is.
  bool ended() const { return ended_; }
  const InputFile& file() const { return file_; }

 private:
  struct AlignedDelete {
    void operator()(unsigned char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
  };
  InputFile& file_;
  std::unique_ptr<unsigned char[], AlignedDelete> bytes_;
  // The file offset of bytes_[0]; it may lie "before" the file's start (only
  // differences of offsets are taken, which unsigned arithmetic keeps exact).
  std::uint64_t base_ = 0;
  size_t length_ = 0;
  bool ended_ = false;
};

// What is held of one file at a difference; `whole` when it is the file's
// rest, to its end.
struct View {
  const unsigned char* bytes;
  size_t size;
  bool whole;
};

// Where the files agree again: dp bytes of the old file and dq of the new
// one on from the difference.
struct Step {
  size_t dp = 0, dq = 0;
  size_t cost() const { return std::max(dp, dq); }
};

// A table from 64-bit keys to the first position given for each, of fixed
// size, emptied for every search.
class FirstPositions {
 public:
  explicit FirstPositions(size_t slots) : slots_(slots) {}
  void clear() { std::fill(slots_.begin(), slots_.end(), Slot{}); }
  void add(std::uint64_t key, size_t position) {
    for (size_t i = slot_of(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].filled && slots_[i].key == key) return;
      if (!slots_[i].filled) {
        slots_[i] = {key, position, true};
        return;
      }
    }
  }
  std::optional<size_t> find(std::uint64_t key) const {
    for (size_t i = slot_of(key); slots_[i].filled; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].key == key) return slots_[i].position;
    return std::nullopt;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    size_t position = 0;
    bool filled = false;
  };
  size_t slot_of(std::uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1); }
  std::vector<Slot> slots_;
};

// The search at one difference, over what is held of both files.
class Realign {
 public:
  // shift_hint: how much longer the new file's rest is than the old file's,
  // where both lengths are known.
  Realign(View a, View b, std::optional<std::int64_t> shift_hint, FirstPositions& near, FirstPositions& anchors)
      : a_(a), b_(b), hint_(shift_hint), near_(near), anchors_(anchors) {}

  Step find() {
    for (size_t range : kNearRanges) {
      search_near(range);
      if (best_ && best_->cost() < range) return *best_;
    }
    if (best_) return *best_;
    for (size_t range : kAnchorRanges) {
      search_anchors(range);
      if (best_) return *best_;
    }
    return changed_run();
  }

 private:
  // Both files hold the same kGram bytes there, or the same rest to both ends.
  bool agrees(size_t dp, size_t dq) const {
    if (dp > a_.size || dq > b_.size) return false;
    const size_t ra = a_.size - dp, rb = b_.size - dq;
    if (ra >= kGram && rb >= kGram) return std::memcmp(a_.bytes + dp, b_.bytes + dq, kGram) == 0;
    return a_.whole && b_.whole && ra == rb && std::memcmp(a_.bytes + dp, b_.bytes + dq, ra) == 0;
  }

  // Every candidate with both steps below range: new grams by first place,
  // looked up for each old place while it can still be cheaper.
  void search_near(size_t range) {
    near_.clear();
    const size_t new_grams = b_.size >= kGram ? std::min(range, b_.size - kGram + 1) : 0;
    for (size_t dq = 0; dq < new_grams; ++dq) near_.add(load64(b_.bytes + dq), dq);
    const size_t old_grams = a_.size >= kGram ? std::min(range, a_.size - kGram + 1) : 0;
    for (size_t dp = 0; dp < old_grams && (!best_ || dp < best_->cost()); ++dp)
      if (auto dq = near_.find(load64(a_.bytes + dp))) weigh({dp, *dq});
    // The last bytes of both files, fewer than a gram, agreeing to both ends.
    if (a_.whole && b_.whole)
      for (size_t rest = 0; rest < kGram && rest <= a_.size && rest <= b_.size; ++rest)
        if (a_.size - rest < range && b_.size - rest < range && agrees(a_.size - rest, b_.size - rest))
          weigh({a_.size - rest, b_.size - rest});
  }

  // Anchors of the old file within range, by the hash of their window; the
  // new file's anchors looked up in turn, each match confirmed byte by byte
  // and followed back to where the agreement starts.
  void search_anchors(size_t range) {
    anchors_.clear();
    for_each_anchor(a_, range, [&](std::uint64_t hash, size_t at) { anchors_.add(hash, at); });
    int tries = 0;
    for_each_anchor(b_, range, [&](std::uint64_t hash, size_t at) {
      if (tries >= kAnchorTries) return;
      const std::optional<size_t> found = anchors_.find(hash);
      if (!found || std::memcmp(a_.bytes + *found, b_.bytes + at, kHashWindow) != 0) return;
      ++tries;
      size_t dp = *found, dq = at;
      while (dp > 0 && dq > 0 && a_.bytes[dp - 1] == b_.bytes[dq - 1]) --dp, --dq;
      weigh({dp, dq});
    });
  }

  // Calls f(hash, start) for each anchor of the view's first `range` bytes:
  // a place where the hash of the 64 bytes before it has its top bits clear,
  // not within kAnchorGap of the last, and not inside a run of one byte (which
  // would make every place of the run an anchor, or none).
  template <class F>
  void for_each_anchor(const View& v, size_t range, F&& f) const {
    const size_t end = std::min(range, v.size);
    std::uint64_t hash = 0;
    size_t allowed = kHashWindow;
    for (size_t i = 0; i < end; ++i) {
      hash = (hash << 1) + kGear[v.bytes[i]];
      if (i + 1 < allowed || hash >> (64 - kAnchorBits) != 0) continue;
      const size_t start = i + 1 - kHashWindow;
      if (uniform(v.bytes + start, kHashWindow)) continue;
      f(hash, start);
      allowed = i + 1 + kAnchorGap;
    }
  }

  // Keeps the cheaper of the candidate and the best so far; a tie goes to the
  // one that shifts as the files' lengths do, then to the one with fewer bytes.
  void weigh(Step s) {
    s = at_run_ends(s);
    if (!best_ || better(s, *best_)) best_ = s;
  }
  bool better(const Step& s, const Step& than) const {
    if (s.cost() != than.cost()) return s.cost() < than.cost();
    if (hint_ && fits_hint(s) != fits_hint(than)) return fits_hint(s);
    return s.dp + s.dq < than.dp + than.dq;
  }
  bool fits_hint(const Step& s) const {
    return static_cast<std::int64_t>(s.dq) - static_cast<std::int64_t>(s.dp) == *hint_;
  }

  // The end of the run of one byte that holds position `from` of the view.
  static size_t run_end(const View& v, size_t from) {
    const std::uint64_t pattern = 0x0101010101010101ull * v.bytes[from];
    size_t x = from;
    while (x + 8 <= v.size && load64(v.bytes + x) == pattern) x += 8;
    while (x < v.size && v.bytes[x] == v.bytes[from]) ++x;
    return x;
  }

  // Inside a run of one byte every shift agrees for the run's length: the
  // candidate is moved on so that the runs' ends meet (where both are seen),
  // or else that the files' rests end together (where their lengths are known).
  Step at_run_ends(Step s) {
    if (s.dp + kGram > a_.size || s.dq + kGram > b_.size || !uniform(a_.bytes + s.dp, kGram)) return s;
    const size_t end_a = cached_run_end(a_, s.dp, run_a_);
    const size_t end_b = cached_run_end(b_, s.dq, run_b_);
    const bool seen = (end_a < a_.size || a_.whole) && (end_b < b_.size || b_.whole);
    std::int64_t target;
    if (seen)
      target = static_cast<std::int64_t>(end_b) - static_cast<std::int64_t>(end_a);
    else if (hint_)
      target = *hint_;
    else
      return s;
    const std::int64_t shift = static_cast<std::int64_t>(s.dq) - static_cast<std::int64_t>(s.dp);
    Step moved = s;
    if (shift < target)
      moved.dq += static_cast<size_t>(target - shift);
    else
      moved.dp += static_cast<size_t>(shift - target);
    if (moved.dp > end_a || moved.dq > end_b || !agrees(moved.dp, moved.dq)) return s;
    return moved;
  }

  struct RunCache {
    size_t start = 1, end = 0;
  };
  static size_t cached_run_end(const View& v, size_t from, RunCache& cache) {
    if (cache.start <= from && from < cache.end && v.bytes[from] == v.bytes[cache.start]) return cache.end;
    cache = {from, run_end(v, from)};
    return cache.end;
  }

  // Nothing agrees within reach: the rests of both files where both are held
  // whole, else the next kReach bytes of both.
  Step changed_run() const {
    if (a_.whole && b_.whole && a_.size <= kReach && b_.size <= kReach) return {a_.size, b_.size};
    const size_t n = std::min({static_cast<size_t>(kReach), a_.size, b_.size});
    return {n, n};
  }

  View a_, b_;
  std::optional<std::int64_t> hint_;
  FirstPositions& near_;
  FirstPositions& anchors_;
  std::optional<Step> best_;
  RunCache run_a_, run_b_;
};

class AlignedRun {
 public:
  AlignedRun(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop, AlignedSink& out)
      : old_(old_file), new_(new_file), same_(&old_file == &new_file), stop_(stop), out_(out) {}

  AlignedOutcome run() {
    AlignedOutcome outcome;
    if (same_)
      read_through();
    else
      walk();
    outcome.stopped = stop_.load();
    const PairProblem pair = problem_of(old_.file(), new_.file());
    outcome.problem = pair.problem;
    outcome.old_file = pair.old_file;
    outcome.counts = counts_;
    outcome.verdict = counts_.differences ? Verdict::differ : Verdict::same;
    outcome.old_length = p_;
    outcome.new_length = same_ ? p_ : q_;
    if (!outcome.stopped) out_.walked(p_);
    out_.finish();
    return outcome;
  }

 private:
  bool trouble() const { return old_.file().problem() || new_.file().problem(); }

  void read_through() {
    for (;;) {
      if (stop_) return;
      old_.hold(p_, 1);
      const size_t held = old_.held(p_);
      if (held == 0 || trouble()) return;
      p_ += held;
      out_.walked(p_);
    }
  }

  void walk() {
    for (;;) {
      if (stop_) return;
      old_.hold(p_, 1);
      new_.hold(q_, 1);
      if (trouble()) return;
      const size_t a = old_.held(p_), b = new_.held(q_);
      if (a == 0 && b == 0) return;
      if (a == 0 || b == 0) {
        tail(a == 0);
        continue;
      }
      const size_t n = std::min({a, b, kRead});
      const size_t same = agreeing_prefix(old_.at(p_), new_.at(q_), n);
      p_ += same;
      q_ += same;
      if (same < n)
        realign();
      else
        out_.tick();
      out_.walked(p_);
    }
  }

  // One file has ended: the other's rest, a piece of kReach bytes at a time.
  void tail(bool inserted) {
    Lookahead& rest = inserted ? new_ : old_;
    const std::uint64_t at = inserted ? q_ : p_;
    rest.hold(at, kReach);
    const size_t n = std::min(rest.held(at), static_cast<size_t>(kReach));
    if (inserted)
      report({0, n});
    else
      report({n, 0});
  }

  void realign() {
    old_.hold(p_, kLookahead);
    new_.hold(q_, kLookahead);
    const View a = view_of(old_, p_), b = view_of(new_, q_);
    std::optional<std::int64_t> hint;
    if (old_.file().mappable() && new_.file().mappable())
      hint = (static_cast<std::int64_t>(new_.file().claimed_length()) - static_cast<std::int64_t>(q_)) -
             (static_cast<std::int64_t>(old_.file().claimed_length()) - static_cast<std::int64_t>(p_));
    if (!anchors_) anchors_ = std::make_unique<FirstPositions>(2 * kReach / kAnchorGap);
    report(Realign(a, b, hint, near_, *anchors_).find());
  }

  static View view_of(const Lookahead& side, std::uint64_t at) {
    const size_t held = side.held(at);
    return {side.at(at), std::min(held, kLookahead), side.ended() && held <= kLookahead};
  }

  void report(Step s) {
    const AlignedDifference d{p_, s.dp, q_, s.dq};
    counts_.add(d);
    out_.difference(d, {old_.at(p_), s.dp}, {new_.at(q_), s.dq});
    p_ += s.dp;
    q_ += s.dq;
  }

  Lookahead old_;
  Lookahead new_;
  const bool same_;
  const std::atomic<bool>& stop_;
  AlignedSink& out_;
  FirstPositions near_{2 * kNearRanges[std::size(kNearRanges) - 1]};
  std::unique_ptr<FirstPositions> anchors_;  // made at the first search that needs it
  AlignedCounts counts_;
  std::uint64_t p_ = 0;  // the walk's place in the old file
  std::uint64_t q_ = 0;  // and in the new file
};

}  // namespace

AlignedOutcome compare_aligned(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop,
                               AlignedSink& out) {
  return AlignedRun(old_file, new_file, stop, out).run();
}

}  // namespace engine
