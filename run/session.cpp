/*
 * Runs one comparison at a time, on a worker thread or on the caller's. Opening first joins the
 * previous worker, then sets the request, files and outcome, which the run uses without a lock.
 * Both ways of running end in the same work function, which publishes the outcome before telling
 * the listener.
 */
#include "run/session.h"

#include <pthread.h>
#include <sched.h>

#include <memory>
#include <system_error>
#include <thread>

namespace run {

std::function<void()> start_thread(Work work, Speed speed) {
  try {
    // Shared because std::function needs a copyable callable, and std::thread can only be moved.
    auto thread = std::make_shared<std::thread>([work = std::move(work), speed] {
      if (speed == Speed::slow) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
      }
      work();
    });
    return [thread] {
      if (thread->joinable()) thread->join();
    };
  } catch (const std::system_error&) {
    return {};
  }
}

Session::~Session() {
  // Stopping comes first, or the wait would last for the whole comparison.
  stop();
  wait();
}

bool Session::open(const Request& request) {
  wait();
  request_ = request;
  // Cleared before opening, so a stop asked for while the files open still counts.
  stop_ = false;
  const bool opened = open_files(request_, stop_, files_, outcome_);
  if (!opened)
    old_length_ = 0;
  else if (request_.given(true))
    old_length_ = request_.old_bytes->size();
  else
    old_length_ = files_.old_file->claimed_length();
  return opened;
}

bool Session::start(Speed speed, Listener& listener) {
  auto tell = [&listener] { listener.results_arrived(); };
  text_.notice().set_teller(tell);
  hex_.notice().set_teller(tell);
  // Set before the thread exists: a short run may clear it before the starter returns.
  running_ = true;
  wait_for_worker_ = starter_([this, &listener] { work(listener); }, speed);
  if (wait_for_worker_) return true;
  running_ = false;
  files_.close();
  return false;
}

const Outcome& Session::run_here(Listener& listener) {
  running_ = true;
  work(listener);
  return outcome_;
}

void Session::wait() {
  if (!wait_for_worker_) return;
  wait_for_worker_();
  wait_for_worker_ = nullptr;
}

namespace {
// Differences that nobody reads: the outcome counts them.
class Uncollected : public engine::AlignedSink {
 public:
  void difference(const engine::AlignedDifference&, std::span<const unsigned char>,
                  std::span<const unsigned char>) override {}
};
}  // namespace

void Session::work(Listener& listener) {
  engine::HexWriter stored(hex_);
  Uncollected uncollected;
  outcome_ = compare(request_, files_,
                     {&text_, rows_ ? rows_ : &stored, &checksum_walked_,
                      differences_ ? differences_ : &uncollected},
                     stop_);
  // Cleared first, so the listener already finds the session not running.
  running_ = false;
  listener.run_ended(outcome_);
}

}  // namespace run
