/*
 * Filters line reports on their way to another sink: a change whose lines all match one of the
 * given regular expressions is dropped, any other is passed on whole. Matching lines are held
 * until one fails to match, which releases them in order. An equal line, a matched pair or the end
 * of the run closes the change.
 */
#include "engine/ignoredchanges.h"

#include <cstring>
#include <stdexcept>

namespace engine {

LinePatterns::LinePatterns(const std::vector<std::string>& patterns, bool ignore_case) {
  for (const std::string& pattern : patterns) {
    auto compiled = std::make_unique<regex_t>();
    const int flags = REG_NOSUB | REG_NEWLINE | (ignore_case ? REG_ICASE : 0);
    if (const int error = regcomp(compiled.get(), pattern.c_str(), flags)) {
      char reason[256];
      regerror(error, compiled.get(), reason, sizeof reason);
      throw std::invalid_argument("the pattern \"" + pattern + "\" cannot be used: " + reason);
    }
    // The slot is made before release(), so that the pointer still has an owner if growing the
    // vector throws.
    compiled_.emplace_back();
    compiled_.back().reset(compiled.release());
  }
}

bool LinePatterns::any_matches(std::string_view line) const {
  for (const auto& compiled : compiled_) {
    // The line's bounds given, so that its end is where the match must end.
    regmatch_t bounds{0, static_cast<regoff_t>(line.size())};
    if (regexec(compiled.get(), line.data(), 1, &bounds, REG_STARTEND) == 0) return true;
  }
  return false;
}

bool IgnoredChanges::matches(const TextReport& report) const {
  const char* start = report.report_kind() == ReportKind::inserted ? new_start_ : old_start_;
  // The line runs to the next zero byte, so the text must hold one there.
  std::string_view line(start + report.offset);
  if (strip_mark_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return patterns_.any_matches(line);
}

void IgnoredChanges::keep(const TextReport& report) {
  out_.add(report);
  changes_kept_ = true;
}

void IgnoredChanges::add(const TextReport& report) {
  if (report.report_kind() == ReportKind::equal) {
    end_change();
    out_.add(report);
    return;
  }
  // Where only x matches, the lines x, y, x go: x held, y sends out x and then itself, the last x
  // passes untested.
  if (change_kept_) {
    keep(report);
  } else if (matches(report)) {
    held_.push_back(report);
  } else {
    change_kept_ = true;
    for (const TextReport& held : held_) keep(held);
    held_.clear();
    keep(report);
  }
}

void IgnoredChanges::matched(std::uint32_t old_line, std::uint32_t new_line) {
  end_change();
  out_.matched(old_line, new_line);
}

void IgnoredChanges::ended(bool complete) {
  end_change();
  out_.ended(complete);
}

// Every line of a change held back matched: it does not count.
void IgnoredChanges::end_change() {
  held_.clear();
  change_kept_ = false;
}

}  // namespace engine
