// The program's dialogs from their templates on the desktop, with their own
// dialog procedures, and the standard file and font dialogs and the help
// window, as a person sees and answers them.
#include "shell/checksum_dialog.h"
#include "shell/runcontrol.h"
#include "pm/help.h"
#include "pm/qt/helpwindow.h"
#include "pm/qt/qtdriver.h"
#include "pm/stddlg.h"
#include "shell/setting_dialogs.h"
#include "shell/settings.h"
#include "shell/welcome.h"
#include "tests/qt/scenario.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using desktop::Scenario;
namespace fs = std::filesystem;

// Filled by owner_proc and emptied in SetUp, so a test counts only its own requests.
std::vector<QMSG> helpRequests;

// Notes each help request and still hands it on to the default procedure. WM_CREATE is answered
// with 0, which lets the creation go on.
MRESULT owner_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HELP) helpRequests.push_back({hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives each test a fresh layer, a Qt driver, an owner window for the dialogs and a folder of its
// own. The tests open dialogs with blocking calls inside Scenario::run, and the scenario's steps
// answer them meanwhile.
class DialogsOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    helpRequests.clear();
    folder_ = fs::temp_directory_path() / ("veldrift-qt-dlg-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    driver_ = std::make_unique<pm::qt::Installed>();
    WinInitialize(0);
    // The owner's procedure is owner_proc, so help asked for in a dialog it owns can be checked
    // afterwards.
    WinRegisterClass(0, "Owner", owner_proc, 0, 0);
    owner_ = WinCreateWindow(HWND_DESKTOP, "Owner", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  }
  void TearDown() override {
    driver_.reset();
    pm::resetForTests();
    fs::remove_all(folder_);
  }
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be opened by the caller at once.
    std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  QWidget* dialog(const char* title) { return desktop::topLevel(QString::fromUtf8(title)); }
  // Qt keeps the mnemonic mark in a button's text, so it is taken out first: "&Okay" is found as
  // "Okay". Gives null when no button matches.
  QPushButton* button(QWidget* parent, const QString& text) {
    for (auto* b : parent->findChildren<QPushButton*>())
      if (QString(b->text()).remove(u'&') == text) return b;
    return nullptr;
  }
  QStringList labels(QWidget* d) {
    QStringList texts;
    for (auto* l : d->findChildren<QLabel*>()) texts << l->text();
    return texts;
  }

  fs::path folder_;
  HWND owner_ = 0;
  std::unique_ptr<pm::qt::Installed> driver_;
  Settings settings_;
};

TEST_F(DialogsOnDesktop, SettingDialogsShowTheirValuesAndAnswerButtonsEnterEscapeAndClose) {
  Scenario s;
  s.then("the tab-width dialog shows 0", [&] { return dialog("Translate Tabs To Spaces"); }, [&] {
    QWidget* d = dialog("Translate Tabs To Spaces");
    auto* spin = d->findChild<QSpinBox*>();
    // A failed ASSERT leaves only this step's lambda, not the test around it.
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 10);
    EXPECT_TRUE(labels(d).contains("Expand Tab To Spaces"));
    EXPECT_TRUE(button(d, "Okay")->isDefault());
    desktop::screenshot(d, "dialog-500-tabs");
    d->close();  // the close button leaves it open
  });
  // The condition alone proves that closing did nothing: had the dialog ended, the next one to
  // open would be the refresh-rate dialog and this step would never start.
  s.then("still open after the close button; spin up twice and Escape",
         [&] { return dialog("Translate Tabs To Spaces"); }, [&] {
           auto* spin = dialog("Translate Tabs To Spaces")->findChild<QSpinBox*>();
           QTest::keyClick(spin, Qt::Key_Up);
           QTest::keyClick(spin, Qt::Key_Up);
           // Two steps up from 0. The value is in the spin box only; the settings must not have it
           // until the dialog is accepted.
           EXPECT_EQ(spin->value(), 2);
           QTest::keyClick(spin, Qt::Key_Escape);
         });
  // The old dialog must be gone before the new one is examined, and its absence also shows that
  // Escape ended it.
  s.then("Escape kept the old value; the refresh-rate dialog shows 10",
         [&] { return !dialog("Translate Tabs To Spaces") && dialog("Hex Display Refresh Rate"); }, [&] {
           EXPECT_EQ(settings_.tab_cnt, 0);
           QWidget* d = dialog("Hex Display Refresh Rate");
           auto* spin = d->findChild<QSpinBox*>();
           ASSERT_NE(spin, nullptr);
           EXPECT_EQ(spin->value(), 10);
           EXPECT_EQ(spin->minimum(), 1);
           EXPECT_EQ(spin->maximum(), 1000);
           EXPECT_TRUE(labels(d).contains("This allows you to change how often the"));
           desktop::screenshot(d, "dialog-1100-refresh-rate");
           // Selecting the old 10 first makes the typed digits replace it; otherwise they would be
           // added to it.
           spin->selectAll();
           QTest::keyClicks(spin, "25");
           QTest::keyClick(spin, Qt::Key_Return);
         });
  s.then("Enter stored the typed value; the tab-width dialog again",
         [&] { return !dialog("Hex Display Refresh Rate") && dialog("Translate Tabs To Spaces"); }, [&] {
           // 25 lies within the limits of 1 to 1000 checked above, so it is stored as typed.
           EXPECT_EQ(settings_.hexdisp_cnt, 25);
           QWidget* d = dialog("Translate Tabs To Spaces");
           QTest::keyClick(d->findChild<QSpinBox*>(), Qt::Key_Up);
           QTest::mouseClick(button(d, "Okay"), Qt::LeftButton);
         });
  // Each call blocks until its dialog is answered, so the dialogs come up one at a time, in the
  // order the steps expect. All three share the same settings, and so the third starts from what
  // the first left.
  EXPECT_TRUE(s.run([&] {
    WinDlgBox(HWND_DESKTOP, owner_, dlgproc_tabs_dlg, 0, 500, &settings_);
    WinDlgBox(HWND_DESKTOP, owner_, dlgproc_hexdisp_dlg, 0, 1100, &settings_);
    WinDlgBox(HWND_DESKTOP, owner_, dlgproc_tabs_dlg, 0, 500, &settings_);
  }));
  // One step up from 0. Had Escape stored its 2, the third dialog would have started there and
  // ended at 3.
  EXPECT_EQ(settings_.tab_cnt, 1);
}

TEST_F(DialogsOnDesktop, WelcomeAndChecksumDialogsFromTheirTemplates) {
  RunOutcome outcome;
  // Old and new sums are equal. 0x12345678 is 305419896 in decimal, the form the dialog is
  // expected to show.
  outcome.old_sum = outcome.new_sum = 0x12345678;
  outcome.old_sha256 = outcome.new_sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  Scenario s;
  s.then("the welcome box", [&] { return dialog("Welcome to Veldrift"); }, [&] {
    QWidget* d = dialog("Welcome to Veldrift");
    EXPECT_TRUE(labels(d).contains("Version 1.61"));
    desktop::screenshot(d, "dialog-200-welcome");
    QTest::keyClick(d, Qt::Key_Return);
  });
  s.then("the checksum dialog shows two equal sums", [&] { return dialog("Checksum"); }, [&] {
    QWidget* d = dialog("Checksum");
    desktop::screenshot(d, "dialog-600-checksum");
    // The texts are gathered before the click that ends the dialog.
    QStringList sums;
    for (auto* field : d->findChildren<QLineEdit*>()) sums << field->text();
    // The click comes before the ASSERT below: if that failed first, it would leave the step with
    // the dialog still open and the blocking call waiting.
    QTest::mouseClick(button(d, "Okay"), Qt::LeftButton);
    EXPECT_TRUE(labels(d).contains("Old File: "));
    ASSERT_EQ(sums.size(), 4);  // the two sums and the two SHA-256
    EXPECT_FALSE(sums[0].isEmpty());
    EXPECT_TRUE(sums.contains("305419896"));
  });
  EXPECT_TRUE(s.run([&] {
    WinDlgBox(HWND_DESKTOP, owner_, dlgproc_Welcome_DB, 0, IDD_WELCOME, nullptr);
    WinDlgBox(HWND_DESKTOP, owner_, dlgproc_checksum_dlg, 0, 600, &outcome);
  }));
}

TEST_F(DialogsOnDesktop, FileDialogStartsAtTheLastNameAndItsF1AsksTheOwnerForHelp) {
  std::string chosen = write("chosen.txt", "x");
  FILEDLG fd{};
  fd.cbSize = sizeof fd;
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  fd.pszTitle = "Specify Old File";
  // A pattern and not a file name, so the first dialog has no chosen file to start from.
  std::strcpy(fd.szFullFile, "*.*");
  Scenario s;
  s.then("the file dialog", [&] { return desktop::topLevel<QFileDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    EXPECT_EQ(d->windowTitle(), "Specify Old File");
    // Pressed in the first dialog only, which is why exactly one help request is expected at the
    // end.
    QTest::keyClick(d, Qt::Key_F1);
    // The dialog is moved to the test's folder before the file in it is selected.
    d->setDirectory(QString::fromStdString(folder_.string()));
    d->selectFile(QString::fromStdString(chosen));
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open), Qt::LeftButton);
  });
  s.then("the second dialog starts at the name chosen", [&] { return desktop::topLevel<QFileDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    EXPECT_EQ(d->windowTitle(), "Specify New File");
    ASSERT_FALSE(d->selectedFiles().isEmpty());
    EXPECT_EQ(d->selectedFiles().front().toStdString(), chosen);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  // The same structure serves both calls. The first writes the chosen path into szFullFile, and
  // the second takes it from there as its starting name. The return codes are read between the
  // calls, before the second overwrites them.
  EXPECT_TRUE(s.run([&] {
    WinFileDlg(HWND_DESKTOP, owner_, &fd);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(fd.szFullFile), chosen);
    fd.pszTitle = "Specify New File";
    WinFileDlg(HWND_DESKTOP, owner_, &fd);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));
  }));
  // Checked after the run, when both dialogs are over. The low half of the first parameter carries
  // the help id.
  ASSERT_EQ(helpRequests.size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(helpRequests[0].mp1), 267);
}

// A save dialog offers Save, takes a name no file has yet, and takes an
// existing one without a question of its own: the program asks once.
TEST_F(DialogsOnDesktop, TheSaveAsDialogTakesANewNameAndLeavesTheReplaceQuestionToTheProgram) {
  const std::string existing = (folder_ / "exists.patch").string(), fresh = (folder_ / "fresh.patch").string();
  // The file must be on the disk before the dialog opens, both to be an existing name and to give
  // the folder a row to wait for.
  std::ofstream(existing) << "kept";
  FILEDLG fd{};
  fd.cbSize = sizeof fd;
  fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  fd.pszTitle = "Save Differences As";
  std::strcpy(fd.szFullFile, existing.c_str());
  // Presses Save as a person would. If the button is missing, the ASSERT returns from this lambda
  // only, and its message names what was looked for.
  auto save = [](QFileDialog* d) {
    QPushButton* button = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    ASSERT_NE(button, nullptr) << "a Save button";
    QTest::mouseClick(button, Qt::LeftButton);
  };
  // The dialog reads its folder on a thread of its own and, once it has,
  // selects the file it started on again: a name given before then is lost.
  auto folder_read = [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    auto* model = d ? d->findChild<QFileSystemModel*>() : nullptr;
    const QModelIndex folder = model ? model->index(QString::fromStdString(folder_.string())) : QModelIndex();
    // exists.patch is in the folder, so a row count above 0 means the folder has been read. While
    // there is no dialog, no model or no valid index, the answer is false and the step keeps
    // waiting.
    return folder.isValid() && model->rowCount(folder) > 0;
  };
  Scenario s;
  // The name the dialog started on is accepted untouched. A replace question from the dialog
  // itself would keep WinFileDlg from returning, and the run would not get through.
  s.then("the save dialog on an existing file", folder_read, [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    EXPECT_EQ(d->windowTitle(), "Save Differences As");
    save(d);
  });
  s.then("the save dialog given a new name", folder_read, [&] {
    auto* d = desktop::topLevel<QFileDialog>();
    d->selectFile(QString::fromStdString(fresh));
    save(d);
  });
  // The second call starts on the existing name again, since that is what the first left in
  // szFullFile; the step then puts the new name in its place.
  EXPECT_TRUE(s.run([&] {
    WinFileDlg(HWND_DESKTOP, owner_, &fd);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(fd.szFullFile), existing);
    WinFileDlg(HWND_DESKTOP, owner_, &fd);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
    EXPECT_EQ(std::string(fd.szFullFile), fresh);
  }));
  EXPECT_FALSE(fs::exists(fresh)) << "the dialog only names the file";
}

TEST_F(DialogsOnDesktop, FontDialogStartsFromTheGivenFontAndReturnsTheChoice) {
  char family[260] = "System Monospaced";
  FONTDLG fd{};
  fd.cbSize = sizeof fd;
  // The family name is read from this buffer and the choice is written back into it, so the buffer
  // has to outlive the call.
  fd.pszFamilyname = family;
  fd.usFamilyBufLen = sizeof family;
  // The size is in tenths of a point: 120 must appear as 12 points in the dialog, and the 8 points
  // chosen there must come back as 80.
  fd.sNominalPointSize = 120;
  // "System Monospaced" is expected to turn into the desktop's own fixed font, whatever that is,
  // so the test compares with it and not with a name. Both sides are lowered because only the
  // letter case may differ.
  QFont wanted = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Scenario s;
  s.then("the font dialog", [&] { return desktop::topLevel<QFontDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFontDialog>();
    EXPECT_EQ(d->currentFont().family().toLower(), wanted.family().toLower());
    EXPECT_EQ(d->currentFont().pointSize(), 12);
    QFont f = d->currentFont();
    f.setPointSize(8);
    d->setCurrentFont(f);
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  EXPECT_TRUE(s.run([&] { EXPECT_NE(WinFontDlg(HWND_DESKTOP, owner_, &fd), 0u); }));
  EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
  EXPECT_EQ(fd.sNominalPointSize, 80);
  EXPECT_EQ(QString::fromUtf8(family).toLower(), wanted.family().toLower());
}

TEST_F(DialogsOnDesktop, HelpWindowShowsPanelsAndTheIndexAndGoesBackToTheHelpInstance) {
  // Needed only while the help instance is created. It is unset before the assertions, so a
  // failing one cannot leave it set for later tests.
  setenv("VELDRIFT_HELP", VELDRIFT_HELP_LIBRARY, 1);
  HELPINIT init{};
  init.cb = sizeof init;
  init.phtHelpTable = PHELPTABLE_FROM_RESOURCE(800);
  init.pszHelpWindowTitle = "Veldrift";
  init.pszHelpLibraryName = "VELDRIFT.HLP";
  HWND help = WinCreateHelpInstance(0, &init);
  unsetenv("VELDRIFT_HELP");
  ASSERT_NE(help, 0u);
  ASSERT_EQ(init.ulReturnCode, 0u);
  // Asked afresh each time, because there may be no help window until the first panel is shown;
  // the first step therefore tests for null as well.
  auto window = [&] { return driver_->driver().helpWindow(); };
  bool done = false;
  Scenario s;
  s.then("panel 302", [&] { return window() && window()->isVisible(); }, [&] {
    EXPECT_EQ(window()->windowTitle(), "Veldrift - Choosing the old file");
    EXPECT_TRUE(window()->browser()->toPlainText().startsWith("Choosing the old file"));
    desktop::screenshot(window(), "help-panel-302");
    QTest::mouseClick(button(window(), "Index"), Qt::LeftButton);
  });
  // The title changes with the panel, so its ending tells that the click has taken effect.
  s.then("the index", [&] { return window()->windowTitle().endsWith("Index"); }, [&] {
    EXPECT_TRUE(window()->browser()->toPlainText().contains("Help, using"));
    QTest::mouseClick(button(window(), "Using help"), Qt::LeftButton);
  });
  s.then("the panel on using help", [&] { return window()->windowTitle().endsWith("Using help"); }, [&] {
    done = true;
    // The loop below may be waiting in WinGetMsg and looks at done only between messages. This
    // empty message wakes it; without one it could wait on after the last step.
    WinPostMsg(owner_, WM_NULL, 0, 0);
  });
  EXPECT_TRUE(s.run([&] {
    // Help does not block as the dialogs do, so the test runs a message loop of its own to keep
    // the scenario going until done is set.
    WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(302), MPFROMLONG(HM_RESOURCEID));
    QMSG m;
    while (!done && WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  }));
  WinDestroyHelpInstance(help);
}

}  // namespace
