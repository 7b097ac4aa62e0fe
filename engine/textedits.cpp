/*
 * Turns changes given as line ranges into byte replacements on one of two texts, and keeps those
 * replacements so they can be reversed. A copy passes its changes to copy_one, which finds offsets
 * through the line index and sends replacements through apply into one shared step. Undo and redo
 * work from the recorded bytes alone, without line ranges. Both sides share one list of steps and
 * one count, done_, against which their save positions are measured.
 */
#include "engine/textedits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

size_t text_start(const std::string& bytes) { return bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0; }

// The line's own end: CR LF, LF, or none for a last line without one.
std::string_view end_of(std::string_view line) {
  if (!line.ends_with('\n')) return {};
  return line.ends_with("\r\n") ? line.substr(line.size() - 2) : line.substr(line.size() - 1);
}

// The source's lines in `range`, each line end made the target's (when the
// target has one) so that the file keeps its own.
std::string lines_of(const EditedText& source, LineRange range, std::string_view target_end) {
  std::string text;
  for (std::uint32_t line = range.first; line < range.first + range.count; ++line) {
    const size_t start = source.line_start(line);
    const std::string_view whole = std::string_view(source.bytes()).substr(start, source.line_start(line + 1) - start);
    const std::string_view end = end_of(whole);
    text += whole.substr(0, whole.size() - end.size());
    // A source line without an end keeps none here; copy_one adds one if lines follow it. With a
    // target using LF, "a\r\n" becomes "a\n".
    text += end.empty() || target_end.empty() ? end : target_end;
  }
  return text;
}

void check_range(const EditedText& text, LineRange range) {
  // Subtracting avoids the 32-bit wrap that first + count could have. A first equal to lines()
  // passes with count 0: it is the place after the last line.
  if (range.first > text.lines() || range.count > text.lines() - range.first)
    throw std::out_of_range("a change past the end of the file");
}

}  // namespace

// The line end is taken once, from the bytes as given; replace does not renew it, so later edits
// to the first line leave it alone.
EditedText::EditedText(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {
  index();
  const std::string& text = *bytes_;
  const size_t start = text_start(text);
  const size_t lf = text.find('\n', start);
  if (lf != std::string::npos) line_end_ = lf > start && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

void EditedText::index() {
  starts_.clear();
  const std::string& text = *bytes_;
  const size_t start = text_start(text);
  if (text.size() <= start) return;
  starts_.push_back(start);
  const char* base = text.data();
  const char* end = base + text.size();
  for (const char* p = base + start; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));) {
    ++p;
    // A line feed as the last byte starts no further line: "a\nb\n" has starts 0 and 2.
    if (p == end) break;
    starts_.push_back(static_cast<size_t>(p - base));
  }
}

void EditedText::replace(size_t offset, size_t length, std::string_view with) {
  const std::string& text = *bytes_;
  auto edited = std::make_shared<std::string>();
  edited->reserve(text.size() - length + with.size());
  edited->append(text, 0, offset).append(with).append(text, offset + length);
  // Swapped in only once the new string is complete, since `text` refers to the old bytes until
  // then.
  bytes_ = std::move(edited);
  index();
}

TextEdits::TextEdits(std::shared_ptr<const std::string> old_bytes, std::shared_ptr<const std::string> new_bytes)
    : sides_{EditedText(std::move(old_bytes)), EditedText(std::move(new_bytes))} {}

TextEdits::TextEdits(std::string old_bytes, std::string new_bytes)
    : TextEdits(std::make_shared<const std::string>(std::move(old_bytes)),
                std::make_shared<const std::string>(std::move(new_bytes))) {}

void TextEdits::apply(EditedText& text, Step& step, size_t offset, size_t length, std::string with) {
  ByteEdit edit{offset, text.bytes().substr(offset, length), std::move(with)};
  // An edit that changes nothing is not recorded, so a copy without effect adds no step and keeps
  // the steps to redo.
  if (edit.before == edit.after) return;
  text.replace(offset, length, edit.after);
  step.edits.push_back(std::move(edit));
}

void TextEdits::copy_one(const ChangeLines& change, CopyDirection direction, Step& step) {
  const bool to_right = direction == CopyDirection::to_right;
  const EditedText& source = sides_[to_right ? 0 : 1];
  EditedText& target = sides_[to_right ? 1 : 0];
  const LineRange from = to_right ? change.old_lines : change.new_lines;
  const LineRange to = to_right ? change.new_lines : change.old_lines;
  check_range(source, from);
  check_range(target, to);
  std::string_view end = !target.line_end().empty() ? target.line_end() : source.line_end();
  if (end.empty()) end = "\n";

  std::string text = lines_of(source, from, target.line_end());
  const bool at_target_end = to.first + to.count == target.lines();
  const bool at_source_end = from.first + from.count == source.lines();
  // The source's last line, without a line end, taken where more lines follow.
  if (!text.empty() && text.back() != '\n' && !at_target_end) text += end;
  // Lines put after the target's last line: that line needs its line end first.
  if (from.count > 0 && to.first == target.lines() && target.ends_open())
    apply(target, step, target.bytes().size(), 0, std::string(end));
  const size_t start = target.line_start(to.first);
  apply(target, step, start, target.line_start(to.first + to.count) - start, std::move(text));
  // Lines taken away at the end of both files: the target now ends as the source does.
  if (from.count == 0 && at_target_end && at_source_end && target.lines() > 0) {
    const std::string& bytes = target.bytes();
    if (source.ends_open() && !target.ends_open()) {
      // When the source ends in a carriage return, that byte is text of its last line, so only the
      // line feed is cut: "a\r\n" becomes "a\r".
      const bool cr_too = bytes.ends_with("\r\n") && !source.bytes().ends_with('\r');
      const size_t cut = cr_too ? 2 : 1;
      apply(target, step, bytes.size() - cut, cut, {});
    } else if (!source.ends_open() && target.ends_open()) {
      // Reached only when the change covers no line on either side: after a removal, the line left
      // last still has its line feed.
      apply(target, step, bytes.size(), 0, std::string(end));
    }
  }
}

void TextEdits::copy(std::span<const ChangeLines> changes, CopyDirection direction) {
  Step step;
  step.new_side = direction == CopyDirection::to_right;
  // From the last change back, so that the lines of those before stay where they were.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) copy_one(*change, direction, step);
  if (step.edits.empty()) return;
  // A new step replaces those undone before it. A save position beyond done_ then names a state
  // that is gone, so it becomes kNever, while one equal to done_ stays valid.
  steps_.resize(done_);
  for (size_t& saved : saved_at_)
    if (saved != kNever && saved > done_) saved = kNever;
  steps_.push_back(std::move(step));
  ++done_;
}

void TextEdits::undo() {
  if (!can_undo()) return;
  const Step& step = steps_[--done_];
  EditedText& text = sides_[step.new_side ? 1 : 0];
  // Backwards, because an edit's offset counts in the bytes the edits before it left.
  for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit)
    text.replace(edit->offset, edit->after.size(), edit->before);
}

void TextEdits::redo() {
  if (!can_redo()) return;
  const Step& step = steps_[done_++];
  EditedText& text = sides_[step.new_side ? 1 : 0];
  for (const ByteEdit& edit : step.edits) text.replace(edit.offset, edit.before.size(), edit.after);
}

bool TextEdits::modified(bool new_side) const {
  const size_t saved = saved_at_[new_side ? 1 : 0];
  if (saved == kNever) return true;
  // The save may lie on either side of done_: saved at 2 and undone to 0, steps 0 and 1 are looked
  // at. Steps on the other side do not count.
  const size_t low = std::min(saved, done_), high = std::max(saved, done_);
  for (size_t i = low; i < high; ++i)
    if (steps_[i].new_side == new_side) return true;
  return false;
}

void TextEdits::saved(bool new_side) { saved_at_[new_side ? 1 : 0] = done_; }

}  // namespace engine
