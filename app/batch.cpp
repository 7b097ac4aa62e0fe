#include "app/batch.h"

#include "engine/ignoredchanges.h"
#include "engine/resultstore.h"
#include "print/print.h"
#include "run/comparison.h"
#include "run/format.h"
#include "run/session.h"
#include "run/unified.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// A name buffer of the window holds this many bytes; batch mode refuses a
// longer name as the window does, since a cut name would name another file.
constexpr size_t kLongestName = 259;

struct BatchOptions {
  bool print = false;
  bool ignore_leading = false;
  bool ignore_trailing = false;
  bool ignore_blank_lines = false;
  bool show_all = false;
  bool minimal = false;
  bool align = false;
  // What the text comparison looks past, spelled as diff spells it.
  bool ignore_all_space = false;
  bool ignore_space_change = false;
  bool ignore_case = false;
  bool strip_trailing_cr = false;
  std::vector<std::string> ignore_matching;
  // Write a unified diff with this many lines of context.
  std::optional<std::uint64_t> unified_context;
  std::vector<std::string> names;  // old, new and the optional type
};

struct Flag {
  const char* name;
  bool BatchOptions::*field;
};
constexpr Flag kFlags[] = {
    {"--print", &BatchOptions::print},
    {"--ignore-leading", &BatchOptions::ignore_leading},
    {"--ignore-trailing", &BatchOptions::ignore_trailing},
    {"--ignore-blank-lines", &BatchOptions::ignore_blank_lines},
    {"--show-all", &BatchOptions::show_all},
    {"--minimal", &BatchOptions::minimal},
    {"--align", &BatchOptions::align},
    {"-w", &BatchOptions::ignore_all_space},
    {"--ignore-all-space", &BatchOptions::ignore_all_space},
    {"-b", &BatchOptions::ignore_space_change},
    {"--ignore-space-change", &BatchOptions::ignore_space_change},
    {"-i", &BatchOptions::ignore_case},
    {"--ignore-case", &BatchOptions::ignore_case},
    {"--strip-trailing-cr", &BatchOptions::strip_trailing_cr},
};

// The option that takes a regular expression: "-I RE", "-IRE" or
// "--ignore-matching-lines=RE".
constexpr std::string_view kPatternShort = "-I";
constexpr std::string_view kPatternLong = "--ignore-matching-lines";

// Takes a pattern option at argv[i] (and its pattern, when that is the next
// argument). False when argv[i] is no pattern option; a problem when its
// pattern is missing.
bool take_pattern(int argc, char** argv, int& i, BatchOptions& options, std::string& problem) {
  const std::string_view arg = argv[i];
  if (arg.starts_with(std::string(kPatternLong) + "=")) {
    options.ignore_matching.emplace_back(arg.substr(kPatternLong.size() + 1));
  } else if (arg == kPatternShort || arg == kPatternLong) {
    if (i + 1 == argc) {
      problem = "option " + std::string(arg) + " needs a regular expression";
      return true;
    }
    options.ignore_matching.emplace_back(argv[++i]);
  } else if (arg.starts_with(kPatternShort)) {
    options.ignore_matching.emplace_back(arg.substr(kPatternShort.size()));
  } else {
    return false;
  }
  return true;
}

// The unified-diff options: "-u", "--unified" (3 lines of context),
// "--unified=N", "-U N" and "-UN". False when argv[i] is none of them; a
// problem when its number is missing or no number.
bool take_unified(int argc, char** argv, int& i, BatchOptions& options, std::string& problem) {
  constexpr std::uint64_t kDefaultContext = 3;
  const std::string_view arg = argv[i];
  std::string_view number;
  if (arg == "-u" || arg == "--unified") {
    options.unified_context = kDefaultContext;
    return true;
  }
  if (arg.starts_with("--unified=")) {
    number = arg.substr(std::string_view("--unified=").size());
  } else if (arg == "-U") {
    if (i + 1 == argc) {
      problem = "option -U needs a number of lines of context";
      return true;
    }
    number = argv[++i];
  } else if (arg.starts_with("-U")) {
    number = arg.substr(2);
  } else {
    return false;
  }
  std::uint64_t context = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), context);
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    problem = "invalid context length '" + std::string(number) + "'";
    return true;
  }
  options.unified_context = context;
  return true;
}

// A pattern that cannot be compiled, told before any file is read.
bool patterns_sound(const BatchOptions& options, std::string& problem) {
  try {
    engine::LinePatterns patterns(options.ignore_matching, options.ignore_case);
  } catch (const std::invalid_argument& bad) {
    problem = bad.what();
    return false;
  }
  return true;
}

const Flag* flag_named(std::string_view arg) {
  for (const Flag& flag : kFlags)
    if (arg == flag.name) return &flag;
  return nullptr;
}

bool parse(int argc, char** argv, BatchOptions& options, std::string& problem) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Flag* flag = options_ended ? nullptr : flag_named(arg);
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (flag) {
      options.*(flag->field) = true;
    } else if (!options_ended && take_pattern(argc, argv, i, options, problem)) {
      if (!problem.empty()) return false;
    } else if (!options_ended && take_unified(argc, argv, i, options, problem)) {
      if (!problem.empty()) return false;
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + arg;
      return false;
    } else {
      options.names.push_back(arg);
    }
  }
  if (options.names.size() < 2 || options.names.size() > 3) {
    problem = "give an old and a new file name, and optionally a type";
    return false;
  }
  return patterns_sound(options, problem);
}

// The third name's first letter picks the type: h hex, c checksum, else text.
run::CompareType type_named(const std::vector<std::string>& names) {
  const char letter = names.size() > 2 ? names[2].c_str()[0] : 't';
  if (letter == 'h' || letter == 'H') return run::CompareType::hex;
  if (letter == 'c' || letter == 'C') return run::CompareType::checksum;
  return run::CompareType::text;
}

// The request from the default settings and the flags.
run::Request request_of(const BatchOptions& options) {
  run::Request request;
  request.old_name = options.names[0];
  request.new_name = options.names[1];
  request.type = type_named(options.names);
  request.text.ignore_leading = options.ignore_leading;
  request.text.ignore_trailing = options.ignore_trailing;
  request.text.ignore_blank_lines = options.ignore_blank_lines;
  request.text.fewest_changes = options.minimal;
  request.text.ignore_all_space = options.ignore_all_space;
  request.text.ignore_space_change = options.ignore_space_change;
  request.text.ignore_case = options.ignore_case;
  request.text.strip_trailing_cr = options.strip_trailing_cr;
  request.text.ignore_matching = options.ignore_matching;
  request.text.show_all = options.show_all && request.type == run::CompareType::text;
  request.hex.show_all = options.show_all && request.type == run::CompareType::hex;
  request.hex.align = options.align;
  // A patch reads the lines of both files by their numbers.
  request.text.line_tables = options.unified_context.has_value();
  return request;
}

// A name too long for the window's buffer, told as the window tells it.
std::string refused_names(const BatchOptions& options) {
  std::string refused;
  const char* which[] = {"old", "new"};
  for (int i = 0; i < 2; ++i)
    if (options.names[i].size() > kLongestName)
      refused += std::string("The ") + which[i] + " file name given on the command line is longer than " +
                 std::to_string(kLongestName) + " characters and was not used.\n";
  return refused;
}

// Standard output in large blocks: a million reports in a few hundred writes.
// While a run goes on, what it wrote reaches the reader at least every
// kLongestWait, so a long run shows its rows as it makes them.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {
    buffer_.reserve(kBlock);
    widen_pipe();
  }
  void write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBlock) flush();
  }
  // A text report and its line end, formatted straight into the buffer.
  void write(const engine::TextReport& report, const char* line) {
    engine::append_text_report(buffer_, report, line);
    buffer_ += '\n';
    if (buffer_.size() >= kBlock) flush();
  }
  void flush_if_due() {
    if (!buffer_.empty() && std::chrono::steady_clock::now() - flushed_ >= kLongestWait) flush();
  }
  // False when a write failed (a full disk, a closed pipe).
  bool flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) fail();
    buffer_.clear();
    if (!failed_ && std::fflush(out_) != 0) fail();
    flushed_ = std::chrono::steady_clock::now();
    return !failed_;
  }
  bool finish() { return flush() && !std::ferror(out_); }
  bool failed() const { return failed_; }
  // The system's reason for the first failed write.
  int error() const { return error_; }

 private:
  static constexpr size_t kBlock = 1 << 20;
  static constexpr std::chrono::milliseconds kLongestWait{100};
  // A pipe holds 64 KiB unless told otherwise: a block would then go over
  // in sixteen turns of writer and reader, each waiting for the other. Made
  // to hold a block (where the system allows it; never made smaller), the
  // reader takes one block while the next is written.
  void widen_pipe() {
    const int fd = ::fileno(out_);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    if (size >= 0 && static_cast<size_t>(size) < kBlock) ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kBlock));
  }
  void fail() {
    if (!failed_) error_ = errno;
    failed_ = true;
  }
  std::FILE* out_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
  std::chrono::steady_clock::time_point flushed_ = std::chrono::steady_clock::now();
};

// Hex rows written as the run makes them, not kept: memory stays flat
// whatever the files' size. A write that fails stops the run.
class HexRowWriter : public engine::HexSink {
 public:
  HexRowWriter(Output& out, run::Session& session) : out_(out), session_(session) {}
  void add(const engine::HexRow& row) override {
    text_.clear();
    run::append_hex_row_lines(text_, row);
    out_.write(text_);
    if (++since_due_check_ % 1024 == 0) tick();
    if (out_.failed()) session_.stop();
  }
  void tick() override {
    out_.flush_if_due();
    if (out_.failed()) session_.stop();
  }

 private:
  Output& out_;
  run::Session& session_;
  std::string text_;
  unsigned since_due_check_ = 0;
};

// Aligned differences written as the run finds them, a few thousand rows at
// a time, so that a long difference needs no more memory than a short one.
class AlignedDifferenceWriter : public engine::AlignedSink {
 public:
  using Write = std::function<void(std::string_view)>;
  AlignedDifferenceWriter(Write write, std::function<void()> tick) : write_(std::move(write)), tick_(std::move(tick)) {}
  void difference(const engine::AlignedDifference& d, std::span<const unsigned char> old_bytes,
                  std::span<const unsigned char> new_bytes) override {
    write_(run::aligned_difference_line(d));
    const std::uint64_t rows = run::aligned_rows(d);
    for (std::uint64_t first = 0; first < rows; first += kRowsAtATime) {
      text_.clear();
      run::append_aligned_rows(text_, d, old_bytes, new_bytes, first, std::min(kRowsAtATime, rows - first));
      write_(text_);
      tick();
    }
  }
  void tick() override { tick_(); }

 private:
  static constexpr std::uint64_t kRowsAtATime = 4096;
  Write write_;
  std::function<void()> tick_;
  std::string text_;
};

// The options that do not go together; empty when they do.
std::string conflicting(const BatchOptions& options) {
  if (options.unified_context) {
    if (type_named(options.names) != run::CompareType::text)
      return std::string("-u writes the differences of a text comparison: it cannot be used with the type ") +
             (type_named(options.names) == run::CompareType::hex ? "hex" : "checksum");
    if (options.print) return "-u and --print cannot be used together";
    if (options.show_all) return "-u and --show-all cannot be used together";
    // The default matching takes blank lines out of the text it holds.
    if (options.ignore_blank_lines && !options.minimal)
      return "-u with --ignore-blank-lines needs --minimal: the default matching takes the blank lines out "
             "before it matches, and a patch needs them";
  }
  if (!options.align) return {};
  if (type_named(options.names) != run::CompareType::hex) return "--align compares hex: give the type hex";
  if (options.show_all) return "--align and --show-all cannot be used together";
  return {};
}

void write_text(Output& o, const engine::TextResults& text) {
  // Read in blocks: one look at the store's locks for thousands of reports.
  constexpr size_t kBlock = 4096;
  std::vector<engine::TextReport> reports(kBlock);
  std::vector<const char*> lines(kBlock);
  for (size_t i = 0, n = text.size(); i < n;) {
    const size_t got = text.report_lines(i, reports.data(), lines.data(), std::min(kBlock, n - i));
    if (got == 0) break;
    for (size_t k = 0; k < got; ++k) o.write(reports[k], lines[k]);
    i += got;
  }
}

std::string checksum_lines(const run::Request& request, const run::Outcome& outcome) {
  return run::checksum_text(outcome.old_sum) + "\n" + run::checksum_text(outcome.new_sum) + "\n" +
         run::sha256_line(outcome.old_sha256, request.old_name) +
         run::sha256_line(outcome.new_sha256, request.new_name);
}

// One batch run: the request, where its results go, and what became of it.
class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::FILE* out, std::FILE* err)
      : options_(options), request_(request_of(options)), err_(err), output_(out) {}

  int run() {
    if (!session_.open(request_)) return tell_trouble();
    if (request_.hex.align) return options_.print ? print_aligned() : write_aligned();
    // Hex rows go out as they are made; everything else after the run.
    const bool stream = request_.type == run::CompareType::hex && !options_.print;
    if (stream) output_.write(headers());
    HexRowWriter streamed(output_, session_);
    if (stream) session_.rows_to(&streamed);
    run::Listener quiet;
    session_.run_here(quiet);
    session_.rows_to(nullptr);
    if (output_.failed()) return tell_unwritten(output_.error());
    if (outcome().trouble()) return tell_trouble();
    tell_damaged_text();
    if (options_.print) return print() ? verdict() : kTrouble;
    if (options_.unified_context) return write_unified();
    if (!stream) write_results();
    if (!output_.finish()) return tell_unwritten(output_.error());
    return verdict();
  }

 private:
  const run::Outcome& outcome() const { return session_.outcome(); }
  std::string headers() const { return run::file_headers(request_.old_name, request_.new_name); }
  int verdict() const { return outcome().verdict == engine::Verdict::differ ? kDifferent : kSame; }

  void write_results() {
    output_.write(headers());
    switch (request_.type) {
      case run::CompareType::checksum:
        output_.write(checksum_lines(request_, outcome()));
        break;
      case run::CompareType::hex:
        break;  // written while the run went on
      case run::CompareType::text:
        write_text(output_, text_);
        break;
    }
  }

  bool print() {
    print::Failure failure;
    switch (request_.type) {
      case run::CompareType::checksum:
        failure = print::print_lines(headers(), checksum_lines(request_, outcome()));
        break;
      case run::CompareType::hex:
        failure = print::print_hex(headers(), hex_);
        break;
      case run::CompareType::text:
        failure = print::print_text(headers(), text_);
        break;
    }
    if (failure) std::fprintf(err_, "veldrift: Print: %s\n%s\n", failure.what.c_str(), failure.why.c_str());
    return !failure;
  }

  // The text run as a patch: no headers of ours, only the diff.
  int write_unified() {
    run::UnifiedRequest unified;
    unified.old_label = run::unified_label(request_.old_name);
    unified.new_label = run::unified_label(request_.new_name);
    unified.context = *options_.unified_context;
    unified.leave_out_unreported = request_.text.ignore_blank_lines || !request_.text.ignore_matching.empty();
    const run::UnifiedResult result =
        run::write_unified(text_, 0, unified, [this](std::string_view text) { output_.write(text); });
    if (const std::string problem = run::unified_problem_text(result); !problem.empty()) {
      std::fprintf(err_, "veldrift: %s\n", problem.c_str());
      return kTrouble;
    }
    if (!output_.finish()) return tell_unwritten(output_.error());
    return verdict();
  }

  // Differences go out as the run finds them.
  int write_aligned() {
    output_.write(headers());
    AlignedDifferenceWriter writer([this](std::string_view text) { output_.write(text); },
                                   [this] {
                                     output_.flush_if_due();
                                     if (output_.failed()) session_.stop();
                                   });
    run_aligned(writer);
    if (output_.failed()) return tell_unwritten(output_.error());
    if (outcome().trouble()) return tell_trouble();
    if (!output_.finish()) return tell_unwritten(output_.error());
    return verdict();
  }

  // The printout is what write_aligned writes, made while it is printed.
  int print_aligned() {
    const print::Failure failure = print::print_written(headers(), [this](const print::Writer& write) {
      AlignedDifferenceWriter writer(write, [] {});
      run_aligned(writer);
    });
    if (outcome().trouble()) return tell_trouble();
    if (failure) {
      std::fprintf(err_, "veldrift: Print: %s\n%s\n", failure.what.c_str(), failure.why.c_str());
      return kTrouble;
    }
    return verdict();
  }

  void run_aligned(engine::AlignedSink& writer) {
    session_.differences_to(&writer);
    run::Listener quiet;
    session_.run_here(quiet);
    session_.differences_to(nullptr);
  }

  // The file and the reason, or the memory that could not be had.
  int tell_trouble() {
    if (outcome().problem) {
      const std::string& name = outcome().old_file ? request_.old_name : request_.new_name;
      std::fprintf(err_, "veldrift: %s: %s: %s\n", run::file_problem_text(outcome().old_file, outcome().problem).c_str(),
                   name.c_str(), outcome().problem.reason().c_str());
    } else {
      std::fprintf(err_, "veldrift: Compare: %s\n", run::kNoMemoryText);
    }
    return kTrouble;
  }

  // Text a UTF-16 file held that stands for no character: compared and
  // written as U+FFFD, and told here, so that nothing goes unseen.
  void tell_damaged_text() {
    for (const bool old_file : {true, false}) {
      const std::optional<engine::TextForm>& form = old_file ? outcome().old_form : outcome().new_form;
      if (!form) continue;
      if (const std::string note = run::damaged_text(old_file, *form); !note.empty())
        std::fprintf(err_, "veldrift: %s\n", note.c_str());
    }
  }

  int tell_unwritten(int error) {
    std::fprintf(err_, "veldrift: the report could not be written to standard output: %s\n", std::strerror(error));
    return kTrouble;
  }

  const BatchOptions& options_;
  const run::Request request_;
  std::FILE* err_;
  Output output_;
  engine::TextResults text_;
  engine::HexResults hex_;
  run::Session session_{text_, hex_};
};

}  // namespace

const char* usage_text() {
  return "Usage: veldrift [OLD [NEW [TYPE]]]\n"
         "       veldrift --batch [--print] [--ignore-leading] [--ignore-trailing]\n"
         "                        [--ignore-blank-lines] [--show-all] [--minimal]\n"
         "                        [-w] [-b] [-i] [-I RE]... [--strip-trailing-cr] OLD NEW [TYPE]\n"
         "       veldrift --batch -u|--unified[=N]|-U N [text options] OLD NEW [text]\n"
         "       veldrift --batch [--print] --align OLD NEW hex\n"
         "       veldrift --help | --version\n"
         "\n"
         "Compares two files as text (the default), as hex rows of 16 bytes, or by a\n"
         "checksum of each. TYPE: a word starting with h selects hex, one starting with c\n"
         "checksum.\n"
         "\n"
         "Without --batch the program opens its window on the desktop.\n"
         "With --batch it compares without a window, starting from the default settings\n"
         "(the stored ones are neither read nor changed), and writes the result to\n"
         "standard output, or with --print prints it as File > Print does.\n"
         "  --ignore-leading   ignore leading spaces of lines (text)\n"
         "  --ignore-trailing  ignore trailing spaces of lines (text)\n"
         "  --ignore-blank-lines\n"
         "                     compare text as if neither file had blank lines; lines\n"
         "                     keep their numbers in the files. Without it the default\n"
         "                     comparison passes over a blank line where a step begins,\n"
         "                     without a report (--minimal reports every line)\n"
         "  --show-all         report equal lines (text) or every row (hex) too\n"
         "  --minimal          match text lines by the fewest changes (a shortest edit\n"
         "                     script): each change's deleted lines, then its inserted lines\n"
         "  --align            hex only: match inserted and deleted bytes, so that the rows\n"
         "                     after them line up again. Each difference is written as\n"
         "                     @@ -OLD,OLDLEN +NEW,NEWLEN @@ (byte offsets from 0 and\n"
         "                     lengths, in decimal; 0 for the side without bytes), then\n"
         "                     its rows: both offsets, each side's bytes in hex and as\n"
         "                     characters, blanks where a side has none\n"
         "  -w, --ignore-all-space\n"
         "                     ignore all white space (space, tab, vertical tab, form feed,\n"
         "                     carriage return) in lines (text)\n"
         "  -b, --ignore-space-change\n"
         "                     ignore changes in the amount of white space: a run of it\n"
         "                     counts as one space, at a line's end as none (text)\n"
         "  -i, --ignore-case  ignore case in lines (text)\n"
         "  -I RE, --ignore-matching-lines=RE\n"
         "                     ignore changes all of whose lines match the regular\n"
         "                     expression RE (POSIX basic); may be given more than once (text)\n"
         "  --strip-trailing-cr\n"
         "                     a carriage return at a line's end does not count (text)\n"
         "  -u, --unified, --unified=N, -U N\n"
         "                     text only: write the differences as a unified diff that\n"
         "                     patch applies, with N lines of context (3 by default),\n"
         "                     the lines' bytes as they stand in the files. Lines the\n"
         "                     options make equal are context, as the old file has them;\n"
         "                     with --ignore-blank-lines or -I a hunk of ignored changes\n"
         "                     only is left out (--ignore-blank-lines needs --minimal).\n"
         "                     A UTF-16 file or one with NUL bytes gets no patch (status 2).\n"
         "                     Not with --print or --show-all\n"
         "\n"
         "A text comparison reads a file that starts with a UTF-8 or UTF-16 byte-order\n"
         "mark in that encoding and writes its lines as UTF-8; what of a UTF-16 file is\n"
         "no character (an odd last byte, an unpaired surrogate) is written as U+FFFD and\n"
         "told on standard error. Other files' bytes are written as they are.\n"
         "\n"
         "  --                 ends the options: a name after it may start with -\n"
         "\n"
         "Exit status: 0 the files show no difference (no line or row reported as\n"
         "deleted, inserted or differing), 1 they differ, 2 trouble.\n";
}

bool is_batch_option(const char* arg) {
  const std::string_view option = arg;
  return flag_named(arg) != nullptr || option.starts_with(kPatternShort) || option.starts_with(kPatternLong) ||
         option == "-u" || option.starts_with("--unified") || option.starts_with("-U");
}

int batch_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  // A reader that goes away (a closed pipe) shows as a failed write, told
  // and ended with status 2, not as a signal that ends the program unheard.
  std::signal(SIGPIPE, SIG_IGN);
  BatchOptions options;
  std::string problem;
  if (!parse(argc, argv, options, problem)) {
    std::fprintf(err, "veldrift: %s\n\n%s", problem.c_str(), usage_text());
    return kTrouble;
  }
  if (const std::string conflict = conflicting(options); !conflict.empty()) {
    std::fprintf(err, "veldrift: %s\n\n%s", conflict.c_str(), usage_text());
    return kTrouble;
  }
  const std::string refused = refused_names(options);
  if (!refused.empty()) {
    std::fprintf(err, "veldrift: %s", refused.c_str());
    return kTrouble;
  }
  return BatchRun(options, out, err).run();
}
