// The whole program with a settings file it must not use: it says so at
// start-up, comes up, and at the end leaves the file as it found it.
#include "program_harness.h"
#include "shell/welcome.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

namespace program_test {
namespace {

using ProgramSettings = ProgramTest;

std::string node(const std::string& path) {
  // lstat looks at the link itself, so the link that points to itself can be described too. Type,
  // inode and size together show a file that was replaced, emptied or written to.
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return "absent";
  return std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size);
}

TEST_F(ProgramSettings, ASettingsFileThatIsNoRegularFileIsReportedAndTheProgramRunsWithoutIt) {
  std::string fifo = folder.file("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string device = folder.file("null.ini");
  // Making a device node needs rights the test may lack; the case joins the others only when it
  // worked.
  bool have_device = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  std::string loop = folder.file("loop.ini");
  // The link names itself, so following it never ends and opening it fails.
  std::filesystem::create_symlink(loop, loop);
  std::vector<std::pair<std::string, std::string>> cases = {
      {fifo, " is a named pipe, not a regular file."},
      {loop, ": Too many levels of symbolic links."},
  };
  if (have_device) cases.push_back({device, " is a character device, not a regular file."});
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path);
    pm::resetForTests();
    ScopedEnv env("VELDRIFT_PROFILE", &path);
    std::string before = node(path);
    bool window_shown = false;
    ProgramRun run;
    // Choosing Slow changes a setting, so there is something to save at exit and the unchanged
    // file means more.
    run.act([&] { window_shown = WinIsWindowVisible(window().hwndmain) != 0; }).choose(IDM_SLOW).choose(IDM_EXIT);
    EXPECT_EQ(run.run({}), 0);
    EXPECT_TRUE(window_shown);
    EXPECT_EQ(std::count(run.dialogs_shown.begin(), run.dialogs_shown.end(), IDD_WELCOME), 2)
        << "the welcome box at start and at exit";
    // One box for the whole run: the trouble is told at the start and not again when the settings
    // would be saved.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Settings");
    EXPECT_EQ(boxes()[0].text,
              "Veldrift cannot keep its settings: " + path + why + "\nThey are neither read nor saved in this run.");
    EXPECT_EQ(node(path), before);
  }
}

}  // namespace
}  // namespace program_test
