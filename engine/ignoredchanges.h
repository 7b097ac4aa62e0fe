// Changes that do not count: those all of whose deleted and inserted lines
// match one of a list of regular expressions (POSIX basic, as grep takes
// them), as `diff -I` leaves them out.
#pragma once

#include "engine/resultstore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <regex.h>

namespace engine {

class LinePatterns {
 public:
  // Throws std::invalid_argument, naming the pattern and what is wrong with
  // it, when one cannot be compiled.
  LinePatterns(const std::vector<std::string>& patterns, bool ignore_case);
  LinePatterns(const LinePatterns&) = delete;
  LinePatterns& operator=(const LinePatterns&) = delete;

  bool empty() const { return compiled_.empty(); }
  // Whether some pattern matches somewhere in the line.
  bool any_matches(std::string_view line) const;

 private:
  // A compiled pattern is freed with what regcomp took for it, also when a
  // later pattern fails and the constructor throws.
  struct Freed {
    void operator()(regex_t* compiled) const {
      regfree(compiled);
      delete compiled;
    }
  };
  std::vector<std::unique_ptr<regex_t, Freed>> compiled_;
};

// Hands on the reports of a run but for the changes all of whose lines
// match: a change is the run of deleted and inserted lines between two
// matched pairs (or the ends of the files). Holds back the lines of a change
// only while every one of them matches.
class IgnoredChanges : public TextSink {
 public:
  // The reports' texts are read from the images that start at old_start and
  // new_start; a line's end mark takes part in the match unless strip_mark.
  IgnoredChanges(const LinePatterns& patterns, const char* old_start, const char* new_start, bool strip_mark,
                 TextSink& out)
      : patterns_(patterns), old_start_(old_start), new_start_(new_start), strip_mark_(strip_mark), out_(out) {}

  void add(const TextReport& report) override;
  void matched(std::uint32_t old_line, std::uint32_t new_line) override;
  void lines(std::shared_ptr<const ImageLines> old_lines, std::shared_ptr<const ImageLines> new_lines) override {
    out_.lines(std::move(old_lines), std::move(new_lines));
  }
  void tick() override { out_.tick(); }
  void walked(std::uint64_t bytes) override { out_.walked(bytes); }
  void ended(bool complete) override;
  void finish() override { out_.finish(); }

  // Ends the change at hand: the end of the files ends it.
  void end_change();
  // Whether a deleted or inserted line was handed on.
  bool changes_kept() const { return changes_kept_; }

 private:
  bool matches(const TextReport& report) const;
  void keep(const TextReport& report);

  const LinePatterns& patterns_;
  const char* old_start_;
  const char* new_start_;
  const bool strip_mark_;
  TextSink& out_;
  std::vector<TextReport> held_;  // the change so far, every line matching
  bool change_kept_ = false;      // a line of this change did not match: the rest goes on at once
  bool changes_kept_ = false;
};

}  // namespace engine
