// The run floor's session: a request opened and run on a worker thread or on
// the calling thread, its listener told of results and of the end, a stop,
// and the outcome of every type, without any window.
#include "engine_fixture.h"
#include "run/format.h"
#include "run/session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using run::CompareType;

// Counts what it is told and lets a test wait for the end.
class Told : public run::Listener {
 public:
  // Called during the run, on the worker's thread when there is one, so the counter is atomic and
  // needs no lock.
  void results_arrived() override { ++results; }
  void run_ended(const run::Outcome& outcome) override {
    // The fields are written under the lock and "ended" is set last, so a thread back from
    // wait_for_end sees the thread id and the verdict too. Notifying inside the lock keeps the
    // waiter from returning before the call is done.
    std::lock_guard lock(mutex_);
    ended_on = std::this_thread::get_id();
    verdict = outcome.verdict;
    ended = true;
    ended_.notify_all();
  }
  void wait_for_end() {
    std::unique_lock lock(mutex_);
    // The condition covers an end that came before the wait began, as well as a wake-up without
    // cause.
    ended_.wait(lock, [this] { return ended; });
  }

  std::atomic<int> results{0};
  bool ended = false;
  std::thread::id ended_on;
  engine::Verdict verdict = engine::Verdict::same;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
};

// Inside the tests the plain name Session means this fixture, so the class under test is written
// run::Session. The result stores belong to the fixture and outlive each session that fills them.
class Session : public ::testing::Test {
 protected:
  // The files are always named "old" and "new", so a later request in the same test overwrites the
  // earlier one's bytes. Tests that need another path change the names in the returned request.
  run::Request request(const std::string& old_bytes, const std::string& new_bytes,
                       CompareType type = CompareType::text) {
    run::Request r;
    r.old_name = dir_.write("old", old_bytes);
    r.new_name = dir_.write("new", new_bytes);
    r.type = type;
    return r;
  }

  engine_test::TempDir dir_;
  engine::TextResults text_;
  engine::HexResults hex_;
};

TEST_F(Session, EachTypeRunsOnTheCallingThreadAndOnAWorker) {
  struct Case {
    CompareType type;
    const char* old_bytes;
    const char* new_bytes;
    engine::Verdict verdict;
  } cases[] = {
      {CompareType::text, "a\nb\n", "a\nc\n", engine::Verdict::differ},
      {CompareType::text, "a\n", "a\n", engine::Verdict::same},
      {CompareType::hex, "abc", "abd", engine::Verdict::differ},
      {CompareType::checksum, "abc", "abc", engine::Verdict::same},
  };
  for (const Case& c : cases) {
    for (bool on_worker : {false, true}) {
      SCOPED_TRACE(std::string(c.old_bytes) + (on_worker ? " on a worker" : " here"));
      // The stores are shared by all turns of the loop, so they are emptied before each run; the
      // checks after the loop then see the last run alone.
      text_.clear();
      hex_.clear();
      run::Session session(text_, hex_);
      ASSERT_TRUE(session.open(request(c.old_bytes, c.new_bytes, c.type)));
      Told told;
      if (on_worker) {
        ASSERT_TRUE(session.start(run::Speed::slow, told));
        told.wait_for_end();
        // Being told of the end does not mean that the worker has finished. The listener is
        // declared after the session and so destroyed first, and waiting here makes sure the
        // worker is done with it.
        session.wait();
        // The end is told on the thread that ran the comparison: the worker here, the caller in
        // the branch below, where it has come by the time run_here returns.
        EXPECT_NE(told.ended_on, std::this_thread::get_id());
      } else {
        session.run_here(told);
        EXPECT_EQ(told.ended_on, std::this_thread::get_id());
      }
      EXPECT_FALSE(session.running());
      EXPECT_EQ(told.verdict, c.verdict);
      EXPECT_EQ(session.outcome().verdict, c.verdict);
      EXPECT_FALSE(session.outcome().trouble());
    }
  }
  // What the last run found stays in the stores: a checksum run fills none.
  EXPECT_EQ(text_.size(), 0u);
  EXPECT_EQ(hex_.size(), 0u);
}

TEST_F(Session, AFileThatCannotBeOpenedIsTheOutcomeAndNothingRuns) {
  run::Session session(text_, hex_);
  run::Request missing = request("a\n", "b\n");
  missing.new_name = dir_.file("missing");
  EXPECT_FALSE(session.open(missing));
  // False here says that the problem belongs to the new file; file_problem_text takes the same
  // flag as its first argument.
  EXPECT_FALSE(session.outcome().old_file);
  EXPECT_EQ(session.outcome().problem.kind, engine::FileProblem::Kind::missing);
  EXPECT_EQ(run::file_problem_text(false, session.outcome().problem), "Unable to open New File");
}

TEST_F(Session, AStopEndsAWorkerThatWaitsForAPipe) {
  const std::string fifo = dir_.file("fifo");
  // No one ever opens the pipe for writing, so no data comes and only the stop can end the run.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  run::Session session(text_, hex_);
  run::Request waiting = request("a\n", "");
  waiting.new_name = fifo;
  // Opening must return even though the pipe has no writer; the waiting is left to the worker.
  ASSERT_TRUE(session.open(waiting));
  Told told;
  ASSERT_TRUE(session.start(run::Speed::regular, told));
  EXPECT_TRUE(session.running());
  session.stop();
  // A stopped run still tells its listener of the end, otherwise this would wait for ever.
  told.wait_for_end();
  session.wait();
  EXPECT_FALSE(session.outcome().problem) << "a stop is not a problem of the files";
}

TEST_F(Session, AWorkerTellsOfResultsWhileItRunsAndTheStoreHoldsThemAll) {
  std::string old_bytes, new_bytes;
  for (int i = 0; i < 200000; ++i) {
    old_bytes += "line " + std::to_string(i) + "\n";
    // Odd lines differ and even ones are equal, so 100,000 of the 200,000 lines are changed, each
    // counted once as deleted and once as inserted.
    new_bytes += "line " + std::to_string(i) + (i % 2 ? " changed\n" : "\n");
  }
  run::Session session(text_, hex_);
  ASSERT_TRUE(session.open(request(old_bytes, new_bytes)));
  Told told;
  ASSERT_TRUE(session.start(run::Speed::regular, told));
  told.wait_for_end();
  session.wait();
  // How many times results are announced depends on timing, so only the least number is checked.
  EXPECT_GE(told.results.load(), 1);
  EXPECT_EQ(text_.counts().deleted, 100000u);
  EXPECT_EQ(text_.counts().inserted, 100000u);
}

TEST_F(Session, NoThreadToBeHadLeavesNothingRunning) {
  // The third argument stands in for whatever starts the worker; the empty function it returns
  // means that no thread was started.
  run::Session session(text_, hex_, [](run::Work, run::Speed) { return std::function<void()>(); });
  ASSERT_TRUE(session.open(request("a\n", "b\n")));
  Told told;
  EXPECT_FALSE(session.start(run::Speed::regular, told));
  EXPECT_FALSE(session.running());
  // A failed start is told by its return value alone: the listener hears of no end, so a caller
  // must not wait for one.
  EXPECT_FALSE(told.ended);
}

}  // namespace
