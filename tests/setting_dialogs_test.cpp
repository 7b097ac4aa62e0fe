// The tab-width and hex refresh-rate dialogs, driven as a person would.
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "shell/setting_dialogs.h"
#include "shell/settings.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One row describes one dialog, so every test below runs the same steps on both. The limits are
// inclusive, and firstRun is the value a fresh Settings holds.
struct SettingDialog {
  const char* name;
  PFNWP proc;
  ULONG id;
  ULONG spin;
  ULONG okay;
  ULONG cancel;
  // A pointer to a member: settings.*d.setting reads the field that this dialog edits.
  USHORT Settings::*setting;
  LONG lower;
  LONG upper;
  USHORT firstRun;
};

// The values the tests enter, 3 and 7, and the 9 reached by stepping, lie within both ranges, 0 to
// 10 and 1 to 1000, so they serve both dialogs.
SettingDialog dialogs[] = {
    {"tabs", dlgproc_tabs_dlg, IDD_TABS, IDC_TABS_SPIN, IDC_TABS_OKAY, IDC_TABS_CANCEL, &Settings::tab_cnt, 0, 10, 0},
    {"hexdisp", dlgproc_hexdisp_dlg, IDD_HEXDISP, IDC_HEXDISP_SPIN, IDC_HEXDISP_OKAY, IDC_HEXDISP_CANCEL,
     &Settings::hexdisp_cnt,
     1, 1000, 10},
};

MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

class SettingDialogs : public ::testing::Test {
 protected:
  // The window model is shared by all tests of the process, so it is reset before and after each
  // one. The owner's class has to be registered before a window of it can be created.
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "SettingOwner", plain_proc, 0, 0);
    owner = WinCreateWindow(HWND_DESKTOP, "SettingOwner", "", WS_VISIBLE, 0, 0, 640, 480, 0, HWND_TOP, 300,
                            nullptr, nullptr);
  }
  void TearDown() override { pm::resetForTests(); }

  // Opens the dialog on settings; act runs inside it with the dialog and its spin button.
  void run(const SettingDialog& d, const std::function<void(HWND dlg, HWND spin)>& act) {
    // WinDlgBox returns only when the dialog is dismissed, so the hook must be set first, and act
    // has to press a button that closes the dialog. The hook refers to act and d, which is why
    // each run sets its own.
    pm::headless::driver().onDialog = [&](HWND dlg) { act(dlg, WinWindowFromID(dlg, d.spin)); };
    WinDlgBox(HWND_DESKTOP, owner, d.proc, 0, d.id, &settings);
  }
  // Reads the control's own data, so the value and limits are checked without relying on the
  // messages that would ask for them.
  static pm::SpinButtonData& spinState(HWND spin) { return *pm::window(spin)->as<pm::SpinButtonData>(); }
  static void press(HWND dlg, ULONG id) {
    // Posted, not sent: the command waits in the queue and is handled in the dialog's own message
    // loop, as a click would be.
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(id)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  }
  HWND owner = 0;
  Settings settings;
};

TEST_F(SettingDialogs, OpenAtTheSettingWithTheirLimitsAndOkayStoresTheShownValue) {
  for (const SettingDialog& d : dialogs) {
    LONG shown = -1;
    run(d, [&](HWND dlg, HWND spin) {
      shown = spinState(spin).value;
      EXPECT_EQ(spinState(spin).lower, d.lower) << d.name;
      EXPECT_EQ(spinState(spin).upper, d.upper) << d.name;
      WinSetWindowText(spin, "7");  // typed
      press(dlg, d.okay);
    });
    EXPECT_EQ(shown, d.firstRun) << d.name;
    EXPECT_EQ(settings.*d.setting, 7) << d.name;
    // The second opening has to start from the 7 stored by the first; two steps up then store 9.
    run(d, [&](HWND dlg, HWND spin) {
      shown = spinState(spin).value;
      WinSendMsg(spin, SPBM_SPINUP, MPFROMLONG(2), 0);
      press(dlg, d.okay);
    });
    EXPECT_EQ(shown, 7) << d.name;
    EXPECT_EQ(settings.*d.setting, 9) << d.name;
  }
}

TEST_F(SettingDialogs, CancelEscapeAndAnEntryOutsideTheLimitsKeepTheSetting) {
  for (const SettingDialog& d : dialogs) {
    // Both the dialog's own Cancel button and DID_CANCEL, the command that Escape gives, have to
    // leave the setting alone.
    for (ULONG command : {d.cancel, static_cast<ULONG>(DID_CANCEL)}) {
      run(d, [&](HWND dlg, HWND spin) {
        // The value is moved first, for tabs from 0 to 1, so a cancel that stored it anyway would
        // be seen.
        WinSendMsg(spin, SPBM_SPINUP, MPFROMLONG(1), 0);
        press(dlg, command);
      });
      EXPECT_EQ(settings.*d.setting, d.firstRun) << d.name << " " << command;
    }
    run(d, [&](HWND dlg, HWND spin) {
      // One past the upper limit, 11 for tabs and 1001 for the refresh rate. Okay must neither
      // store it nor cut it down to the limit: the first value stays.
      WinSetWindowText(spin, std::to_string(d.upper + 1).c_str());
      press(dlg, d.okay);
    });
    EXPECT_EQ(settings.*d.setting, d.firstRun) << d.name;
  }
}

TEST_F(SettingDialogs, AStoredValueIsShownAgainAfterARestart) {
  engine_test::TempDir folder;
  std::string profile = folder.file("profile.ini");
  // Set before the save and kept until after the load, so both use the same file in the temporary
  // folder.
  setenv("VELDRIFT_PROFILE", profile.c_str(), 1);
  for (const SettingDialog& d : dialogs)
    run(d, [&](HWND dlg, HWND spin) {
      WinSetWindowText(spin, "3");
      press(dlg, d.okay);
    });
  save_settings(settings);
  // Back to the defaults, so the 3 shown below can only have come from the profile.
  settings = Settings{};
  load_settings(settings);
  unsetenv("VELDRIFT_PROFILE");
  for (const SettingDialog& d : dialogs) {
    LONG shown = -1;
    run(d, [&](HWND dlg, HWND spin) {
      shown = spinState(spin).value;
      press(dlg, d.cancel);
    });
    EXPECT_EQ(shown, 3) << d.name;
  }
}

TEST_F(SettingDialogs, ACloseRequestLeavesTheDialogOpen) {
  for (const SettingDialog& d : dialogs) {
    bool openAfterClose = false;
    run(d, [&](HWND dlg, HWND) {
      WinSendMsg(dlg, WM_CLOSE, 0, 0);
      // Handles whatever the close request may have posted; without this, a dismissal still in the
      // queue would be missed by the next line.
      pm::pumpPending();
      openAfterClose = !pm::window(dlg)->dismissed;
      // The dialog is still open, so it needs a real Cancel for WinDlgBox to return.
      press(dlg, d.cancel);
    });
    EXPECT_TRUE(openAfterClose) << d.name;
  }
}

}  // namespace
