// Taking changes across: an edited image of each compared file (its bytes as
// they are, its line ends kept) to which a change found by the comparison is
// copied from the other file, with undo and redo back to the exact bytes.
//
// A change names the lines of both files it covers, counted from 0 in the
// files as they stand now; copying it makes the target's lines the source's.
// Lines are the comparison's: a line ends after its line feed, or at the end
// of the file; a UTF-8 mark at the start belongs to no line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LineRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// The lines one change covers in each file; either count may be 0.
struct ChangeLines {
  LineRange old_lines, new_lines;
};

// To the right: the new file takes the old file's lines; to the left, the reverse.
enum class CopyDirection { to_right, to_left };

// One file's bytes, read by line. The bytes are never changed where they lie:
// an edit makes new ones, so that whoever shares them (a comparison of them
// running on another thread, the bytes as read) keeps what was shared.
class EditedText {
 public:
  explicit EditedText(std::shared_ptr<const std::string> bytes);

  const std::string& bytes() const { return *bytes_; }
  std::shared_ptr<const std::string> shared() const { return bytes_; }
  std::uint32_t lines() const { return static_cast<std::uint32_t>(starts_.size()); }
  // Where line `line` starts; for lines() the end of the bytes.
  size_t line_start(std::uint32_t line) const { return line < lines() ? starts_[line] : bytes_->size(); }
  // The file's last line has no line end.
  bool ends_open() const { return !starts_.empty() && bytes_->back() != '\n'; }
  // The line end this file writes: that of its first line (CR LF or LF);
  // empty for a file without any.
  std::string_view line_end() const { return line_end_; }

  void replace(size_t offset, size_t length, std::string_view with);

 private:
  void index();

  std::shared_ptr<const std::string> bytes_;
  std::vector<size_t> starts_;
  std::string line_end_;
};

// Both files' edited images and the steps taken on them.
class TextEdits {
 public:
  TextEdits(std::shared_ptr<const std::string> old_bytes, std::shared_ptr<const std::string> new_bytes);
  TextEdits(std::string old_bytes, std::string new_bytes);

  const EditedText& side(bool new_side) const { return sides_[new_side ? 1 : 0]; }

  // Copies the changes (in file order, none overlapping the next) across as
  // one step, which undo takes back whole.
  void copy(std::span<const ChangeLines> changes, CopyDirection direction);

  // How many steps are in force: each state of the edited images has its own.
  size_t steps_done() const { return done_; }
  bool can_undo() const { return done_ > 0; }
  bool can_redo() const { return done_ < steps_.size(); }
  // The side the step to undo or redo changes: false the old file.
  bool undo_side() const { return steps_[done_ - 1].new_side; }
  bool redo_side() const { return steps_[done_].new_side; }
  void undo();
  void redo();

  // The side differs from its bytes as last read or saved.
  bool modified(bool new_side) const;
  // The side's bytes as they stand are now those of its file.
  void saved(bool new_side);

 private:
  // One replacement of bytes, as applied: `before` at `offset` became `after`.
  struct ByteEdit {
    size_t offset = 0;
    std::string before, after;
  };
  struct Step {
    bool new_side = false;
    std::vector<ByteEdit> edits;  // in the order applied
  };
  static constexpr size_t kNever = SIZE_MAX;

  void copy_one(const ChangeLines& change, CopyDirection direction, Step& step);
  void apply(EditedText& text, Step& step, size_t offset, size_t length, std::string with);

  EditedText sides_[2];
  std::vector<Step> steps_;
  size_t done_ = 0;              // steps_[0 .. done_) are in force
  size_t saved_at_[2] = {0, 0};  // done_ when each side was last read or saved
};

}  // namespace engine
