/*
 * Opens the files of a request, runs the comparison its type asks for and collects the findings in
 * one outcome. open_files() has to succeed before compare(), which uses the opened files without
 * testing them. A text comparison first brings both sides into memory and closes the files; the
 * other types hand the open files to the engine. Problems of a file and lack of memory come back
 * in the outcome, and compare() leaves the files closed when it returns.
 */
#include "run/comparison.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace run {

namespace {

// A problem of one file; a stop is not a problem of the files.
void take_problem(Outcome& outcome, bool old_file, const engine::FileProblem& problem) {
  // Returning early leaves an outcome without a problem as it was; a stop is reported by
  // outcome.stopped alone.
  if (!problem || problem.kind == engine::FileProblem::Kind::stopped) return;
  outcome.problem = problem;
  outcome.old_file = old_file;
}

// Loads a file whole for the text comparison; null (the problem taken) when
// it cannot be read or held.
std::shared_ptr<engine::Image> load(engine::InputFile& file, bool old_file, Outcome& outcome) {
  // The form is recorded only after a successful load, so an unread side keeps an empty form.
  engine::LoadedImage loaded = engine::load_image(file);
  if (loaded.problem) {
    take_problem(outcome, old_file, loaded.problem);
    return nullptr;
  }
  (old_file ? outcome.old_form : outcome.new_form) = loaded.form;
  return std::make_shared<engine::Image>(std::move(loaded.image));
}

// A second image with the bytes of the first, for one file under two names:
// the comparison splits each image in place.
std::shared_ptr<engine::Image> copy_of(const engine::Image& image, Outcome& outcome) {
  const size_t size = static_cast<size_t>(image.length) + 2;  // the line feed and the NUL behind it
  // Tested before allocating, so a shortage is reported as a problem of the new file; if malloc
  // fails all the same, the exception ends up as out_of_memory in compare().
  if (!engine::memory_to_spare(size)) {
    take_problem(outcome, false, {engine::FileProblem::Kind::out_of_memory, ENOMEM});
    return nullptr;
  }
  auto copy = std::make_shared<engine::Image>();
  copy->bytes.reset(static_cast<char*>(std::malloc(size)));
  if (!copy->bytes) throw std::bad_alloc();
  std::memcpy(copy->start(), image.start(), size);
  copy->length = image.length;
  copy->encoding = image.encoding;
  return copy;
}

// The image of a side's bytes as the request gives them.
std::shared_ptr<engine::Image> image_of(const std::string& bytes, bool old_file, Outcome& outcome) {
  // Edited bytes go through the same steps as a loaded file, so problems and form are reported
  // alike for both.
  engine::LoadedImage loaded = engine::image_of_bytes(bytes);
  if (loaded.problem) {
    take_problem(outcome, old_file, loaded.problem);
    return nullptr;
  }
  (old_file ? outcome.old_form : outcome.new_form) = loaded.form;
  return std::make_shared<engine::Image>(std::move(loaded.image));
}

// A side that is not given must have its file open. When both names are one file, new_file is null
// and compare_text must not ask for the new side here.
std::shared_ptr<engine::Image> image_of_side(const Request& request, OpenFiles& files, bool old_file,
                                             Outcome& outcome) {
  if (request.given(old_file)) return image_of(*(old_file ? request.old_bytes : request.new_bytes), old_file, outcome);
  return load(old_file ? *files.old_file : *files.new_file, old_file, outcome);
}

void compare_text(const Request& request, OpenFiles& files, engine::TextResults& text,
                  const std::atomic<bool>& stop, Outcome& outcome) {
  std::shared_ptr<engine::Image> old_image = image_of_side(request, files, true, outcome);
  if (!old_image) return;
  // A null new_file has two meanings: both names are one file, or the new side was given as bytes.
  // Only the first may be answered with a copy of the old image.
  const bool one_file = !files.new_file && !request.given(false) && !request.given(true);
  std::shared_ptr<engine::Image> new_image =
      one_file ? copy_of(*old_image, outcome) : image_of_side(request, files, false, outcome);
  if (!new_image) return;
  // copy_of() sets no form, unlike the two ways of loading a side.
  if (one_file) outcome.new_form = outcome.old_form;
  // Both sides are in memory now, so the files need not stay open during the comparison.
  files.close();
  // The store must hold the images before the writer adds reports, since those point into them.
  text.begin_run(old_image, new_image);
  engine::TextWriter out(text);
  const engine::TextOutcome found = engine::compare_text(*old_image, *new_image, request.text, stop, out);
  outcome.verdict = found.verdict;
  outcome.stopped = found.stopped;
  outcome.blank_lines_passed = found.blank_lines_passed;
}

// old_file is set here because given() is false for every type but text, so open_files() opened
// it. For one file under two names the engine receives the same InputFile twice.
void compare_hex(const Request& request, OpenFiles& files, engine::HexSink& rows, const std::atomic<bool>& stop,
                 Outcome& outcome) {
  const engine::HexOutcome found =
      engine::compare_hex(*files.old_file, files.new_or_old(), request.hex, stop, rows);
  outcome.verdict = found.verdict;
  outcome.stopped = found.stopped;
  take_problem(outcome, found.old_file, found.problem);
}

void compare_aligned(OpenFiles& files, engine::AlignedSink& differences, const std::atomic<bool>& stop,
                     Outcome& outcome) {
  const engine::AlignedOutcome found =
      engine::compare_aligned(*files.old_file, files.new_or_old(), stop, differences);
  outcome.verdict = found.verdict;
  outcome.stopped = found.stopped;
  outcome.aligned = found.counts;
  take_problem(outcome, found.old_file, found.problem);
}

// The verdict is set even when the run was stopped or met a problem, so a caller has to look at
// those before trusting it.
void compare_checksums(OpenFiles& files, engine::Progress* walked, const std::atomic<bool>& stop,
                       Outcome& outcome) {
  const engine::ChecksumOutcome found = engine::checksum_files(*files.old_file, files.new_or_old(), stop, walked);
  outcome.old_sum = found.old_sum;
  outcome.new_sum = found.new_sum;
  outcome.old_sha256 = found.old_sha256;
  outcome.new_sha256 = found.new_sha256;
  // The 32-bit sum can be alike for different files; the SHA-256 decide.
  outcome.verdict = found.old_sha256 == found.new_sha256 ? engine::Verdict::same : engine::Verdict::differ;
  outcome.stopped = found.stopped;
  take_problem(outcome, found.old_file, found.problem);
}

}  // namespace

// Starts from an empty outcome and closed files, so both can be reused from an earlier run. On
// failure neither file stays open.
bool open_files(const Request& request, const std::atomic<bool>& stop, OpenFiles& files, Outcome& outcome) {
  outcome = Outcome{};
  files.close();
  if (!request.given(true)) {
    files.old_file = std::make_unique<engine::InputFile>(request.old_name, stop);
    if (files.old_file->problem()) {
      // Copied before close() destroys the file that holds it. It does not pass through
      // take_problem(), so a stop during opening is kept as the problem that explains the false
      // result.
      outcome.problem = files.old_file->problem();
      outcome.old_file = true;
      files.close();
      return false;
    }
  }
  if (!request.given(false)) {
    files.new_file = std::make_unique<engine::InputFile>(request.new_name, stop);
    if (files.new_file->problem()) {
      outcome.problem = files.new_file->problem();
      files.close();
      return false;
    }
  }
  // Both pointers are tested because a side given as bytes has no file to compare with.
  if (files.old_file && files.new_file && files.new_file->same_file_as(*files.old_file)) files.new_file.reset();
  return true;
}

// The destination for the requested type must be set: text, hex and aligned are dereferenced
// without a test.
Outcome compare(const Request& request, OpenFiles& files, const Destinations& to, const std::atomic<bool>& stop) {
  Outcome outcome;
  try {
    switch (request.type) {
      case CompareType::text:
        compare_text(request, files, *to.text, stop, outcome);
        break;
      case CompareType::hex:
        if (request.hex.align)
          compare_aligned(files, *to.aligned, stop, outcome);
        else
          compare_hex(request, files, *to.hex, stop, outcome);
        break;
      case CompareType::checksum:
        compare_checksums(files, to.checksum_walked, stop, outcome);
        break;
    }
  } catch (const std::bad_alloc&) {
    // The verdict is assigned only after the engine returns, so an exception from it leaves the
    // default `same`; trouble() has to be asked first.
    outcome.out_of_memory = true;
  } catch (const std::length_error&) {
    outcome.out_of_memory = true;  // more lines than can be numbered
  }
  // Reached after a caught exception too. After a text run the files are usually closed already,
  // and closing again does nothing.
  files.close();
  return outcome;
}

}  // namespace run
