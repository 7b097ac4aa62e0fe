// What the engine tests share: a temporary folder for real files, and runs of
// the comparisons on them straight through the engine, with no window.
#pragma once

#include "engine/files.h"
#include "engine/hexcompare.h"
#include "engine/resultstore.h"
#include "engine/textcompare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine_test {

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veldrift-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::string path = file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::filesystem::path path_;
};

// Reads a file whole as the text comparison does; fails the test when it
// cannot.
inline std::shared_ptr<engine::Image> load(const std::string& path) {
  std::atomic<bool> never{false};
  engine::InputFile file(path, never);
  engine::LoadedImage loaded = engine::load_image(file);
  EXPECT_FALSE(loaded.problem) << path << ": " << loaded.problem.reason();
  return std::make_shared<engine::Image>(std::move(loaded.image));
}

// An image as loading makes it: the bytes, a line feed, a NUL behind.
inline std::shared_ptr<engine::Image> image_of(const std::string& bytes) {
  auto image = std::make_shared<engine::Image>();
  image->bytes.reset(static_cast<char*>(std::malloc(bytes.size() + 2)));
  std::memcpy(image->start(), bytes.data(), bytes.size());
  image->start()[bytes.size()] = '\n';
  image->start()[bytes.size() + 1] = '\0';
  image->length = bytes.size();
  return image;
}

template <class Item>
using SinkOf = std::conditional_t<std::is_same_v<Item, engine::TextReport>, engine::TextSink,
                                  std::conditional_t<std::is_same_v<Item, engine::HexRow>, engine::HexSink,
                                                     engine::Sink<Item>>>;

// A sink that keeps what it is given and may ask for a stop after some reports.
template <class Item>
struct Collect : SinkOf<Item> {
  std::vector<Item> items;
  std::function<void(size_t)> after_add;
  void add(const Item& item) override {
    items.push_back(item);
    if (after_add) after_add(items.size());
  }
};

// Counts what it is given and keeps nothing, for runs of many rows.
template <class Item>
struct Count : SinkOf<Item> {
  size_t count = 0;
  void add(const Item&) override { ++count; }
};

// The text comparison of two files' bytes, its reports as the user reads them.
struct TextRun {
  std::vector<std::string> reports;
  engine::TextOutcome outcome;
};

inline TextRun compare_texts(const std::string& old_bytes, const std::string& new_bytes,
                             const engine::TextOptions& options, std::atomic<bool>& stop,
                             const std::function<void(size_t)>& after_add = {}) {
  auto old_image = image_of(old_bytes);
  auto new_image = image_of(new_bytes);
  engine::TextResults results;
  results.begin_run(old_image, new_image);
  Collect<engine::TextReport> sink;
  sink.after_add = after_add;
  TextRun run;
  run.outcome = engine::compare_text(*old_image, *new_image, options, stop, sink);
  results.append(sink.items.data(), sink.items.size());
  for (size_t i = 0; i < results.size(); ++i) run.reports.push_back(results.text(i));
  return run;
}

inline std::vector<std::string> compare_texts(const std::string& old_bytes, const std::string& new_bytes,
                                              const engine::TextOptions& options = {}) {
  std::atomic<bool> stop{false};
  return compare_texts(old_bytes, new_bytes, options, stop).reports;
}

// One of the 32 combinations of the text options, by the bits of `bits`:
// ignore leading, ignore trailing, show all, ignore blank lines, fewest changes.
inline engine::TextOptions text_options_of(unsigned bits) {
  engine::TextOptions options;
  options.ignore_leading = bits & 1;
  options.ignore_trailing = bits & 2;
  options.show_all = bits & 4;
  options.ignore_blank_lines = bits & 8;
  options.fewest_changes = bits & 16;
  return options;
}

}  // namespace engine_test
