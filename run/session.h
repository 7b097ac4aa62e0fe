// A session runs comparison requests one after another into the result
// stores it was given, each on a worker thread at the chosen speed (start,
// stop, wait) or on the calling thread, and tells its listener when results
// have arrived and when the run has ended.
#pragma once

#include "engine/files.h"
#include "engine/resultstore.h"
#include "run/comparison.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace run {

// Told of a session's run, on the thread that runs it.
class Listener {
 public:
  virtual ~Listener() = default;
  // Results were handed over to the stores: a few dozen times a second at most.
  virtual void results_arrived() {}
  // The run has ended and its outcome is final; the run's last call.
  virtual void run_ended(const Outcome&) {}
};

// Slow runs only on time the machine has no other use for.
enum class Speed { slow, regular };

// Starts `work` on a new thread at `speed` and returns how to wait for that
// thread to end; an empty function when no thread can be had. A starter may
// hold the thread back until its caller lets it go.
using Work = std::function<void()>;
using ThreadStarter = std::function<std::function<void()>(Work work, Speed speed)>;
// A thread of the standard library; slow is the idle scheduling class.
std::function<void()> start_thread(Work work, Speed speed);

class Session {
 public:
  Session(engine::TextResults& text, engine::HexResults& hex, ThreadStarter starter = start_thread)
      : text_(text), hex_(hex), starter_(std::move(starter)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Stops a run that still goes on and waits for its thread.
  ~Session();

  // Opens both files of the request, after the last run's thread has ended;
  // false, with outcome() telling which file and why, when one cannot be opened.
  bool open(const Request& request);
  // Runs the opened comparison on a worker thread; false (the files closed)
  // when no thread can be had.
  bool start(Speed speed, Listener& listener);
  // Runs the opened comparison on the calling thread.
  const Outcome& run_here(Listener& listener);
  // Hex rows go to `rows` as they are made instead of the hex store (null:
  // the store again), for a reader that writes them and keeps none.
  void rows_to(engine::HexSink* rows) { rows_ = rows; }
  // An aligned hex run's differences go to `differences` (null: counted in
  // the outcome only).
  void differences_to(engine::AlignedSink* differences) { differences_ = differences; }
  // Asks the running comparison to stop; it ends at its next look.
  void stop() { stop_ = true; }
  // Waits for the last worker thread to end.
  void wait();
  // A worker runs and has not yet told its end.
  bool running() const { return running_; }

  const Request& request() const { return request_; }
  // The last run's outcome: final once the run has told its end.
  const Outcome& outcome() const { return outcome_; }
  bool stop_requested() const { return stop_; }
  // The length the opened old file claims (0 when it cannot tell, as a pipe).
  std::uint64_t old_length() const { return old_length_; }
  // How far a checksum run has read the old file.
  const engine::Progress& checksum_walked() const { return checksum_walked_; }
  engine::Progress& checksum_walked() { return checksum_walked_; }

 private:
  void work(Listener& listener);

  engine::TextResults& text_;
  engine::HexResults& hex_;
  engine::HexSink* rows_ = nullptr;
  engine::AlignedSink* differences_ = nullptr;
  ThreadStarter starter_;
  Request request_;
  OpenFiles files_;
  Outcome outcome_;
  std::uint64_t old_length_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  engine::Progress checksum_walked_;
  std::function<void()> wait_for_worker_;
};

}  // namespace run
