// What the engine tests share: a temporary folder for real files, a stand-in
// for the main window that records the user messages it receives, the text
// result list box, and a run of the comparison worker to its end.
#pragma once

#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "engine/textcompare.h"
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// The user messages (UM_*) that reached the main-window stand-in, in order.
inline std::vector<ULONG> user_messages;

inline MRESULT recording_main_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg >= WM_USER) {
    user_messages.push_back(msg);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline bool received(ULONG msg) {
  for (ULONG m : user_messages)
    if (m == msg) return true;
  return false;
}

inline void set_names(const std::string& old_name, const std::string& new_name) {
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", old_name.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", new_name.c_str());
}

// Windows the engine talks to, with default options and no run going on.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    reset_settings();
    user_messages.clear();
    stop_requested = 0;
    WinInitialize(0);
    WinRegisterClass(0, "TestMain", recording_main_proc, 0, 0);
    hwndmain = WinCreateWindow(HWND_DESKTOP, "TestMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    hwnd_lb = WinCreateWindow(hwndmain, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, hwndmain, HWND_TOP, 107, nullptr,
                              nullptr);
  }

  void TearDown() override {
    release_images();
    pm::setDriver(nullptr);
    pm::resetForTests();
    hwndmain = hwnd_lb = 0;
    stop_requested = 0;
  }

  // Runs the worker on the images loaded last, pumps the queue until it has
  // said it is done, and returns the list box's items in list order.
  std::vector<std::string> run_compare() {
    ThreadID = 0xFFFF;  // must be cleared by the worker
    TID tid = 0;
    EXPECT_EQ(DosCreateThread(&tid, compare, 0, CREATE_READY, 8192), NO_ERROR);
    bool done = pm::headless::runUntil([] { return received(UM_COMPARE_DONE); });
    EXPECT_TRUE(done) << "the worker did not finish";
    DosWaitThread(&tid, DCWW_WAIT);
    EXPECT_EQ(ThreadID.load(), 0u);
    EXPECT_EQ(oldstart, nullptr);
    EXPECT_EQ(newstart, nullptr);
    EXPECT_EQ(user_messages.back(), UM_COMPARE_DONE) << "the end message must come last";
    return items();
  }

  static std::vector<std::string> items() {
    pm::Window* w = pm::window(hwnd_lb);
    auto* lb = w ? w->as<pm::ListBoxData>() : nullptr;
    return lb ? lb->items : std::vector<std::string>{};
  }
};

}  // namespace engine_test
