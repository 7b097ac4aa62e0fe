/*
 * Turns a plain text file into numbered help panels and a sorted index over them. findHelpLibrary
 * picks the path, load reads the file within limits on kind and size, and parse builds a local map
 * that replaces the current panels only when the whole text is well formed. A failed load
 * therefore leaves the earlier panels and path as they were. Reasons for failure travel as text
 * through reference parameters, beside a false or empty result.
 */
#include "pm/helplibrary.h"

#include "pm/filekind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace pm {
namespace {

// A help library is a few hundred kilobytes; anything beyond this is not one.
constexpr off_t kLargestLibrary = 16 << 20;

std::string errorText(int error) { return std::generic_category().message(error); }

std::string tooLarge() { return "the help library is larger than " + std::to_string(kLargestLibrary >> 20) + " MiB"; }

// What is wrong with the file st describes as a help library; empty when nothing.
std::string unfitLibrary(const struct stat& st) {
  if (!S_ISREG(st.st_mode))
    return std::string("the help library is ") + fileKindName(st.st_mode) + ", not a regular file";
  if (st.st_size > kLargestLibrary) return tooLarge();
  return "";
}

// Reads the regular file at path whole. Looked at before it is opened, and
// opened without waiting, so that a named pipe or a device is never read.
bool readLibraryFile(const std::string& path, std::string& text, std::string& why) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    why = "the help library cannot be read: " + errorText(errno);
    return false;
  }
  // From here on an empty why means that all is well; the read loop and the final result both
  // depend on it.
  if (why = unfitLibrary(st); !why.empty()) return false;
  // O_NONBLOCK keeps the open from hanging if a named pipe has taken the file's place, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = "the help library cannot be read: " + errorText(errno);
    return false;
  }
  // The file may have been replaced since it was looked at.
  if (fstat(fd, &st) != 0)
    why = "the help library cannot be read: " + errorText(errno);
  else
    why = unfitLibrary(st);
  // There is no early return after the open: a failed second look skips the loop through why and
  // still reaches close.
  text.clear();
  char buffer[64 * 1024];
  while (why.empty()) {
    // The bytes read are counted as well, since the file can grow after fstat. Exactly 16 MiB
    // passes and one byte more fails.
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      why = "the help library cannot be read: " + errorText(errno);
    else if (n == 0)
      break;
    else if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(kLargestLibrary))
      why = tooLarge();
    else
      text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return why.empty();
}

std::string trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::string lowerCase(std::string s) {
  // The cast matters for bytes above 0x7F, as in UTF-8 text: a negative value other than EOF is
  // undefined for tolower.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Drops blank lines at the start and the end of a panel's text.
std::string withoutOuterBlankLines(const std::string& text) {
  // Moves past whole blank lines only, so the first line with text keeps its indentation: "\n
  // a\n\n" becomes "  a".
  size_t first = 0;
  while (first < text.size()) {
    size_t end = text.find('\n', first);
    if (end == std::string::npos || !trimmed(text.substr(first, end - first)).empty()) break;
    first = end + 1;
  }
  std::string body = text.substr(std::min(first, text.size()));
  while (!body.empty() && (body.back() == '\n' || body.back() == ' ' || body.back() == '\t')) body.pop_back();
  return body;
}

bool parsePanelNumber(const std::string& digits, USHORT& id) {
  // Five digits are at most 99999, so strtoul cannot overflow and the check below only has to
  // reject 65536 and up. Leading zeros pass: "007" is panel 7.
  if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
  unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
  if (value > 0xFFFF) return false;
  id = static_cast<USHORT>(value);
  return true;
}

std::filesystem::path executableFolder() {
  std::error_code ec;
  // Linux's link to the running program. On failure the path is empty and findHelpLibrary leaves
  // this folder out.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

bool HelpLibrary::load(const std::string& path, std::string& error) {
  std::string text, why;
  if (!readLibraryFile(path, text, why)) {
    error = path + ": " + why;
    return false;
  }
  if (!parse(text, path, error)) return false;
  path_ = path;
  return true;
}

bool HelpLibrary::parse(const std::string& text, const std::string& file, std::string& error) {
  std::map<USHORT, HelpPanel> panels;
  // Points into the map; this stays valid as panels are added, because std::map does not move its
  // elements on insertion.
  HelpPanel* current = nullptr;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline removes only the newline, so files with CRLF line ends still carry the carriage
    // return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    // Applies inside a panel too, so a line of panel text cannot start with "#".
    if (line.starts_with("#")) continue;
    if (line.starts_with("@panel")) {
      // For "@panel 12 Getting started" the stream holds " 12 Getting started": the extraction
      // takes "12", getline takes the rest, and trimming drops the leading space.
      std::istringstream words(line.substr(6));
      std::string digits;
      words >> digits;
      USHORT id = 0;
      if (!parsePanelNumber(digits, id)) return fail("a panel number from 0 to 65535 is expected");
      std::string title;
      std::getline(words, title);
      title = trimmed(title);
      if (title.empty()) return fail("panel " + digits + " has no title");
      if (panels.count(id)) return fail("panel " + digits + " is defined twice");
      current = &panels[id];
      current->id = id;
      current->title = title;
    } else if (line.starts_with("@index")) {
      std::string term = trimmed(line.substr(6));
      if (!current) return fail("an index term outside a panel");
      if (term.empty()) return fail("an empty index term");
      current->terms.push_back(term);
    } else if (line.starts_with("@@")) {
      if (!current) return fail("text outside a panel");
      // Drops one of the two signs, so "@@home" gives "@home". This branch has to come before the
      // one for a single "@", which would reject the line.
      current->text += line.substr(1) + "\n";
    } else if (line.starts_with("@")) {
      return fail("unknown statement " + line.substr(0, line.find(' ')));
    } else if (current) {
      current->text += line + "\n";
    } else if (!trimmed(line).empty()) {
      return fail("text outside a panel");
    }
  }
  for (auto& [id, panel] : panels) panel.text = withoutOuterBlankLines(panel.text);
  // Replaces the earlier panels rather than merging with them, so pointers handed out by panel()
  // end here.
  panels_ = std::move(panels);
  return true;
}

const HelpPanel* HelpLibrary::panel(USHORT id) const {
  auto it = panels_.find(id);
  return it == panels_.end() ? nullptr : &it->second;
}

std::vector<HelpIndexEntry> HelpLibrary::index() const {
  std::vector<HelpIndexEntry> entries;
  for (const auto& [id, panel] : panels_) {
    entries.push_back({panel.title, id});
    for (const std::string& term : panel.terms) entries.push_back({term, id});
  }
  // The map yields entries in panel order, and a stable sort keeps that order among equal terms:
  // "Print" in panels 3 and 9 lists 3 first, also when the case differs.
  std::stable_sort(entries.begin(), entries.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
    return lowerCase(a.term) < lowerCase(b.term);
  });
  return entries;
}

std::string findHelpLibrary(const std::string& name, std::string& error) {
  // Wins even over an empty name, and the path is returned without a check that it exists.
  if (const char* path = std::getenv("VELDRIFT_HELP"); path && *path) return path;
  if (name.empty()) {
    error = "No help library is named.";
    return "";
  }
  std::vector<std::filesystem::path> folders;
  if (auto exe = executableFolder(); !exe.empty()) folders.push_back(exe);
#ifdef VELDRIFT_DATADIR
  folders.push_back(VELDRIFT_DATADIR);
#endif
  std::error_code ec;
  // Folders form the outer loop, so a lower-case match beside the executable beats an exact match
  // in a later folder. With ec, a folder that cannot be examined counts as a miss instead of
  // throwing.
  for (const auto& folder : folders)
    for (const std::string& file : {name, lowerCase(name)})
      if (std::filesystem::is_regular_file(folder / file, ec)) return (folder / file).string();
  error = "The help library " + name + " was not found";
  for (size_t i = 0; i < folders.size(); ++i) error += (i == 0 ? " in " : " or in ") + folders[i].string();
  error += ".";
  return "";
}

}  // namespace pm
