// A help library: numbered panels with a title and text, read from a panel
// file, and the index built from the panels' titles and index terms.
//
// The panel file is plain UTF-8 text, one statement or text line per line:
//   # ...                 a comment (only at the start of a line)
//   @panel NUMBER Title   starts panel NUMBER (0 to 65535; 0 is the panel on
//                         using help, shown for a help request without a panel)
//   @index Term           adds Term to the index, leading to the current panel
//   @@...                 a text line that starts with "@"
//   anything else         a line of the current panel's text; blank lines
//                         separate paragraphs
// Every panel's title is in the index too.
#pragma once

#include "pm/driver.h"

#include <map>
#include <string>
#include <vector>

namespace pm {

struct HelpPanel {
  USHORT id = 0;
  std::string title;
  std::string text;
  std::vector<std::string> terms;  // index terms besides the title
};

class HelpLibrary {
 public:
  // Reads the panel file at path; false, with a message naming the file (and
  // the line) and the reason, when it is not a regular file of at most 16 MiB,
  // cannot be read or is not a well-formed panel file.
  bool load(const std::string& path, std::string& error);
  // Reads panels from text; file names the source in messages.
  bool parse(const std::string& text, const std::string& file, std::string& error);

  const HelpPanel* panel(USHORT id) const;
  // Every title and index term with its panel, sorted without regard to case.
  std::vector<HelpIndexEntry> index() const;
  const std::string& path() const { return path_; }

 private:
  std::map<USHORT, HelpPanel> panels_;
  std::string path_;
};

// The file a help library named name is read from: the file VELDRIFT_HELP
// names when that is set (loading it tells what is wrong with it); else the
// first regular file name (as given, then in lower case) beside the
// executable, then in the installed data folder. Empty, with error naming the
// folders looked in, when there is none.
std::string findHelpLibrary(const std::string& name, std::string& error);

}  // namespace pm
