// Where the settings are kept and which files the profile may read and
// replace: only a regular file or none, found from the environment or the
// password database, never a folder of its own choosing.
#include "pm/headless/headless.h"
#include "pm/profile.h"
#include "program_harness.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program_test::ScopedEnv;
using program_test::TempFolder;

// A user id that no password database on a test machine has.
constexpr uid_t kUnknownUser = 0x7FFFFFF0;

// This is a reference to the driver's own list, not a copy, so clear() in a test empties the
// record that later boxes are added to.
std::vector<pm::headless::MessageBoxRecord>& boxes() { return pm::headless::driver().messageBoxes; }

// Looks the folder up by the real user id and ignores HOME, so the expected paths stay right while
// a test changes the environment. A missing entry or a null folder gives an empty string, which
// the location test below refuses to go on with.
std::string passwd_home() {
  passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Keeps a variable that is unset apart from one set to an empty string when a failing case is
// traced.
std::string env_text(const char* value) { return value ? value : "(unset)"; }

// The order of the sources is VELDRIFT_PROFILE, then XDG_CONFIG_HOME, then HOME, then the password
// database. A folder variable that is empty or not an absolute path is passed over like an unset
// one: with "relative/config" and HOME=/home/u the result is under /home/u/.config, and HOME="."
// leads to the password database.
TEST(ProfileLocation, ComesFromTheEnvironmentElseFromThePasswordDatabase) {
  const std::string home = passwd_home();
  ASSERT_FALSE(home.empty()) << "the test user needs a home folder in the password database";
  // A null member stands for a variable that is not set, "" for one that is set but empty.
  struct Case {
    const char* profile;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/elsewhere/p.ini", "/xdg", "/home/u", "/elsewhere/p.ini"},
      {nullptr, "/xdg", "/home/u", "/xdg/veldrift/profile.ini"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/veldrift/profile.ini"},
      {nullptr, "relative/config", "/home/u", "/home/u/.config/veldrift/profile.ini"},
      {nullptr, nullptr, nullptr, home + "/.config/veldrift/profile.ini"},
      {nullptr, "", "", home + "/.config/veldrift/profile.ini"},
      {nullptr, nullptr, ".", home + "/.config/veldrift/profile.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(env_text(c.profile) + " " + env_text(c.xdg) + " " + env_text(c.home));
    // ScopedEnv takes a pointer to a string, with null for unset, so the values need named
    // strings. They are declared before the ScopedEnv objects and so outlive them.
    std::string profile = c.profile ? c.profile : "", xdg = c.xdg ? c.xdg : "", home_value = c.home ? c.home : "";
    ScopedEnv profileEnv("VELDRIFT_PROFILE", c.profile ? &profile : nullptr);
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg ? &xdg : nullptr);
    ScopedEnv homeEnv("HOME", c.home ? &home_value : nullptr);
    std::string path, why;
    EXPECT_TRUE(pm::userProfilePath(path, why)) << why;
    EXPECT_EQ(path, c.expected);
  }
}

TEST(ProfileLocation, AUserUnknownToThePasswordDatabaseHasNoHomeFolder) {
  std::string home, why;
  EXPECT_TRUE(pm::homeFolderOf(getuid(), home, why)) << why;
  EXPECT_EQ(home, passwd_home());
  // The successful call above filled home. Without clearing it, the check for an empty string
  // would see that folder and not what the failing call leaves.
  home.clear();
  EXPECT_FALSE(pm::homeFolderOf(kUnknownUser, home, why));
  EXPECT_EQ(home, "");
  EXPECT_EQ(why, "the password database has no entry for user " + std::to_string(kUnknownUser));
}

// Without any home folder, nothing is read or written anywhere (formerly a
// veldrift folder in the current folder) and the user is told. Run in a child
// process that takes a user id the password database does not know.
TEST(ProfileLocation, WithoutAnyHomeFolderTheSettingsAreNeitherReadNorSavedAndTheUserIsTold) {
  // Taking on an arbitrary user id needs root, so the test is skipped for other users.
  if (getuid() != 0) GTEST_SKIP() << "needs to take another user id";
  // The parent makes and removes this folder. The child leaves through _exit, which runs no
  // destructors, so it does not take the folder away under the parent.
  TempFolder cwd;
  std::filesystem::create_directory(cwd.file("here"));
  pid_t child = fork();
  ASSERT_NE(child, -1);
  // Checks in the child cannot use the test macros, since a failure recorded there would not reach
  // the parent. Each step leaves with its own exit code instead, and the parent's last check lists
  // what the codes mean.
  if (child == 0) {
    // The order matters: the folder is entered while still root, in case the new user may not
    // reach it, and the group is changed before the user, because after setuid the process has
    // lost the right to change its group.
    if (chdir(cwd.file("here").c_str()) != 0 || setgid(kUnknownUser) != 0 || setuid(kUnknownUser) != 0) _exit(10);
    unsetenv("VELDRIFT_PROFILE");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    Settings settings;
    // The child inherits a copy of the parent's boxes through fork, so they are dropped before the
    // one box is counted.
    boxes().clear();
    load_settings(settings);
    std::string expected = "Veldrift cannot keep its settings: no home folder is known: neither XDG_CONFIG_HOME nor "
                           "HOME names one, and the password database has no entry for user " +
                           std::to_string(kUnknownUser) + ".\nThey are neither read nor saved in this run.";
    if (boxes().size() != 1 || boxes()[0].text != expected || boxes()[0].title != std::string("Settings")) _exit(11);
    if (boxes()[0].style != (MB_OK | MB_WARNING)) _exit(12);
    settings.speed_ch = slow_speed_ch;
    // Saving counts as successful although nothing is stored: the user was told while loading, so
    // a second complaint at this point is not wanted. The check after it makes sure that no file
    // landed in the current folder instead.
    if (!save_settings(settings)) _exit(13);
    if (!std::filesystem::is_empty(".")) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this has to hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not take the user id, 11/12: the box, 13: saving, 14: files written";
}

// Gives each test a folder and default settings of its own. The driver's boxes are shared by the
// whole test program, so they are emptied before and after each test.
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override { boxes().clear(); }
  void TearDown() override { boxes().clear(); }

  // What lies at path, without following a link: its kind and identity.
  static std::string node(const std::string& path) {
    // Mode, inode and size together show a replacement: a regular file put in place of a pipe
    // changes the mode. A path that lstat cannot resolve, such as one below a plain file or one
    // that is too long, gives "absent" both before and after.
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) return "absent";
    return std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size);
  }

  // A file that cannot be opened reads as an empty string.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The size goes in as the room in the buffer and comes back as the length of the stored data, to
  // which the vector is cut. An empty vector means that the query failed.
  static std::vector<BYTE> stored_record() {
    std::vector<BYTE> bytes(64);
    ULONG size = static_cast<ULONG>(bytes.size());
    if (!PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
  }

  TempFolder folder;
  Settings settings;
};

TEST_F(ProfileFile, AnythingButARegularFileOrNoneIsReportedAndNeitherReadNorReplaced) {
  std::string fifo = folder.file("fifo.ini");
  // Opening a pipe that has no writer waits for one, so code that opened this path before checking
  // its kind would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string device = folder.file("null.ini");
  // Making a device node needs privileges, so this case joins the table further down only when
  // mknod succeeded.
  bool have_device = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  std::string link_to_fifo = folder.file("link-to-fifo.ini");
  std::filesystem::create_symlink(fifo, link_to_fifo);
  std::string loop = folder.file("loop.ini");
  // The two links name each other. A link may be made before its target exists, so the first can
  // point at loop2.ini already.
  std::filesystem::create_symlink(folder.file("loop2.ini"), loop);
  std::filesystem::create_symlink(loop, folder.file("loop2.ini"));
  std::string a_folder = folder.file("folder.ini");
  std::filesystem::create_directory(a_folder);
  std::string plain = folder.write("plain", "x");
  std::string under_a_file = plain + "/profile.ini";
  // Each added part is 200 characters, short enough for a single name, so it is the length of the
  // whole path that goes past PATH_MAX and gives the expected reason.
  std::string overlong = folder.file("");
  while (overlong.size() <= PATH_MAX) overlong += std::string(200, 'd') + "/";
  overlong += "profile.ini";

  struct Case {
    std::string path;
    std::string why;
  } cases[] = {
      {fifo, fifo + " is a named pipe, not a regular file."},
      {"/dev/null", "/dev/null is a character device, not a regular file."},
      {link_to_fifo, link_to_fifo + " is a named pipe, not a regular file."},
      {loop, loop + ": Too many levels of symbolic links."},
      {a_folder, a_folder + " is a folder, not a regular file."},
      {under_a_file, under_a_file + ": Not a directory."},
      {overlong, overlong + ": File name too long."},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (have_device) all.push_back({device, device + " is a character device, not a regular file."});
  // A record of zeros, used to check that the layers below save_settings refuse the write as well.
  BYTE record[kOptionsSize] = {};
  for (const Case& c : all) {
    // Cut so that the overlong path does not flood the output of a failure.
    SCOPED_TRACE(c.path.substr(0, 200));
    ScopedEnv env("VELDRIFT_PROFILE", &c.path);
    // Writing is tried on private nodes only: a fault would replace them.
    bool may_write = c.path != "/dev/null";
    std::string before = node(c.path);
    std::string why;
    EXPECT_FALSE(pm::userProfileUsable(why));
    EXPECT_EQ(why, c.why);

    // The case before left its box and a changed speed behind, and either would spoil the checks
    // on the defaults.
    settings = Settings{};
    boxes().clear();
    load_settings(settings);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Settings");
    EXPECT_EQ(boxes()[0].style, MB_OK | MB_WARNING);
    EXPECT_EQ(boxes()[0].text,
              "Veldrift cannot keep its settings: " + c.why + "\nThey are neither read nor saved in this run.");
    EXPECT_EQ(settings.compare_type, CompareType::text);
    EXPECT_EQ(settings.speed_ch, regular_speed_ch);
    EXPECT_TRUE(stored_record().empty());
    if (!may_write) continue;
    // A value other than the default, so that a save that did write would have something new to
    // store.
    settings.speed_ch = slow_speed_ch;
    EXPECT_TRUE(save_settings(settings)) << "the user was told at start-up; nothing more is written or said";
    EXPECT_EQ(boxes().size(), 1u);
    why.clear();
    // save_settings reports success for an unusable profile, but the direct write underneath still
    // fails and gives the same reason as the box.
    EXPECT_FALSE(pm::writeProfileData("VELDRIFT", "OPTIONS", record, kOptionsSize, why));
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", record, kOptionsSize));
    EXPECT_EQ(node(c.path), before);
  }
  EXPECT_EQ(read(plain), "x");
}

TEST_F(ProfileFile, SymbolicLinksAreFollowedToARegularFileOrToNoneAndStayLinks) {
  std::string target = folder.file("target.ini");
  std::string link = folder.file("link.ini");
  std::filesystem::create_symlink(target, link);
  ScopedEnv env("VELDRIFT_PROFILE", &link);

  // A link to nothing yet: the first save creates its target.
  load_settings(settings);
  // A link whose target does not exist counts as having no profile yet, not as an unusable one, so
  // nothing is said.
  EXPECT_TRUE(boxes().empty());
  settings.speed_ch = slow_speed_ch;
  ASSERT_TRUE(save_settings(settings));
  // is_symlink looks at the link itself. Had the save replaced the path it was given, a regular
  // file would stand here and the target would be missing.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_TRUE(std::filesystem::is_regular_file(target));

  // Starting again from defaults means that the slow speed can only have come from the file.
  settings = Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.speed_ch, slow_speed_ch);
  // The first save created the target. This one replaces a target that exists, and the link has to
  // survive that too.
  settings.hexdisp_cnt = 99;
  ASSERT_TRUE(save_settings(settings));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  settings = Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.hexdisp_cnt, 99);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ProfileFile, AFailedWriteIsReportedWithItsReason) {
  // A name so long that the temporary file beside it cannot be made.
  std::string long_name = folder.file(std::string(NAME_MAX - 1, 'p'));
  // Unlike the name above, this one has a file behind it, whose text is not a proper profile.
  // Loading it is just as silent, and the save fails for the same reason.
  std::string damaged_long_name = folder.file(std::string(NAME_MAX - 1, 'q'));
  std::ofstream(damaged_long_name) << "not\x01 an [ini";
  struct Case {
    std::string path;
    std::string why;
  } cases[] = {
      {"/proc/veldrift-profile-test/profile.ini", "/proc/veldrift-profile-test: No such file or directory."},
      {long_name, long_name + ": the file could not be replaced."},
      {damaged_long_name, damaged_long_name + ": the file could not be replaced."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedEnv env("VELDRIFT_PROFILE", &c.path);
    settings = Settings{};
    boxes().clear();
    load_settings(settings);
    // Loading finds nothing to report in these cases, so the save really tries to write. That is
    // the difference from the unusable paths above, where the user is told at loading and saving
    // reports success.
    EXPECT_TRUE(boxes().empty());
    std::string why;
    EXPECT_FALSE(save_settings(settings, &why));
    EXPECT_EQ(why, c.why);
    // The reason is optional. Neither failed save opens a box by itself: the single box counted
    // below comes from tell_settings_not_written.
    EXPECT_FALSE(save_settings(settings));

    tell_settings_not_written(HWND_DESKTOP, why);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The settings were not written: " + c.why);
    EXPECT_EQ(boxes()[0].title, "Settings");
    EXPECT_EQ(boxes()[0].style, MB_OK | MB_ERROR);
  }
}

}  // namespace
