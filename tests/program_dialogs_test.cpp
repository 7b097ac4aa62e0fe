// The main window's dialogs: the file dialogs that fill the name fields, the
// font dialog, the two setting dialogs, and Print, chosen from the menu.
#include "program_harness.h"

#include "pm/stddlg.h"
#include "shell/setting_dialogs.h"
#include "shell/std_dialogs.h"

namespace program_test {
namespace {

// The printout names the files as loading leaves them in the name buffers.
std::string upper_cased(std::string name) {
  // Works on plain ASCII letters only: 'a' (0x61) becomes 'A' (0x41), and other bytes pass through
  // unchanged.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return name;
}


using pm::headless::FileDialogRecord;
using pm::headless::FontDialogRecord;

class Dialogs : public ProgramTest {
 protected:
  pm::headless::HeadlessDriver& headless() { return pm::headless::driver(); }
  // The font comes back as one string of size and name, such as "12.System Monospaced". The buffer
  // starts out empty, so it is a valid string even if the query puts nothing in it.
  static std::string font_of(HWND hwnd) {
    char buffer[300] = "";
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof buffer, buffer, 0);
    return buffer;
  }
};

// The old and the new name share one start name for their dialogs. It moves on when a name is
// accepted and stays put when a dialog is cancelled.
TEST_F(Dialogs, FileDialogsFillFieldAndBufferAndStartFromTheNameAcceptedLast) {
  // One answer for each dialog in the order they open, with nullopt for Cancel. The hook removes
  // what it hands out, so a further dialog would find the list empty: add an answer with each
  // dialog added to the run.
  std::vector<std::optional<std::string>> answers = {"/data/old.txt", std::nullopt, "/data/new.txt"};
  headless().onFileDialog = [&](const FileDialogRecord&) {
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  ProgramRun run;
  // These calls line up the steps. They are carried out while run.run is going on, so whatever the
  // steps capture by reference has to live until it returns.
  run.choose(IDM_OLD)
      .act([] {
        EXPECT_EQ(text_of(window().hwnd_oldef), "/data/old.txt");
        EXPECT_STREQ(program().names.sz_OldFileName_EF, "/data/old.txt");
        EXPECT_STREQ(program().names.sz_NewFileName_EF, "");
      })
      .choose(IDM_NEW)  // cancelled
      .act([] {
        EXPECT_EQ(text_of(window().hwnd_newef), "");
        EXPECT_STREQ(program().names.sz_NewFileName_EF, "");
      })
      .choose(IDM_NEW)
      .act([] {
        EXPECT_EQ(text_of(window().hwnd_newef), "/data/new.txt");
        EXPECT_STREQ(program().names.sz_NewFileName_EF, "/data/new.txt");
        EXPECT_STREQ(program().names.sz_OldFileName_EF, "/data/old.txt");
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  const auto& shown = headless().fileDialogs;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Specify Old File");
  EXPECT_EQ(shown[0].fullFile, "*.*");
  EXPECT_EQ(shown[1].title, "Specify New File");
  // The New File dialog starts from the name accepted for Old File. The cancelled dialog leaves
  // that as it was, so the third one starts from the same name.
  EXPECT_EQ(shown[1].fullFile, "/data/old.txt");
  EXPECT_EQ(shown[2].fullFile, "/data/old.txt");
  EXPECT_EQ(shown[0].owner, run.main_frame);
}

TEST_F(Dialogs, AFileNameTooLongForTheRecordIsRefusedAndChangesNothing) {
  // 300 characters are more than the dialog record takes. The name is refused as a whole, so the
  // field, the buffer and the record's start name keep what they held.
  headless().onFileDialog = [](const FileDialogRecord&) { return std::optional(std::string(300, 'x')); };
  ProgramRun run;
  run.choose(IDM_OLD)
      .act([this] {
        EXPECT_EQ(text_of(window().hwnd_oldef), "");
        EXPECT_STREQ(program().names.sz_OldFileName_EF, "");
        EXPECT_STREQ(window().pfdFiledlg.szFullFile, "*.*");
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].title, "Specify Old File");
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(Dialogs, AFontAppliesToTheViewOfTheCurrentTypeOnly) {
  // Sizes are in tenths of a point. The font string shows whole points in two digits, so 120 gives
  // "12." and 80 gives "08.".
  std::vector<pm::FontChoice> answers = {{"System Monospaced", 120}, {"System Monospaced", 80}};
  headless().onFontDialog = [&](const FontDialogRecord&) -> std::optional<pm::FontChoice> {
    pm::FontChoice answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  ProgramRun run;
  run.choose(IDM_HEX)
      .choose(IDM_FONTS)
      .act([] {
        // The hex type shows its rows in the container and the text type in the list box, so a
        // font chosen under one type must leave the other window's font alone.
        EXPECT_EQ(font_of(window().hwnd_container), "12.System Monospaced");
        EXPECT_EQ(font_of(window().hwnd_lb), "10.System Monospaced") << "the text views start fixed-pitch";
        EXPECT_STREQ(window().fontname, "12.System Monospaced");
      })
      .choose(IDM_ASCII)
      .choose(IDM_FONTS)
      .act([] {
        EXPECT_EQ(font_of(window().hwnd_lb), "08.System Monospaced");
        EXPECT_EQ(font_of(window().hwnd_container), "12.System Monospaced");
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  const auto& shown = headless().fontDialogs;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].initial.family, "System Proportional") << "the main window's font";
  // Tenths of a point again, so this is a 10 point font.
  EXPECT_EQ(shown[0].initial.nominalPointSize, 100);
  EXPECT_EQ(shown[0].owner, run.main_frame);
}

// No answer is set for the font dialog here, so it ends as cancelled.
TEST_F(Dialogs, ACancelledFontDialogChangesNoViewAndReleasesItsScreenSpace) {
  ProgramRun run;
  run.choose(IDM_FONTS)
      .act([] {
        EXPECT_EQ(font_of(window().hwnd_lb), "10.System Monospaced");
        // The handle stays in the record after the dialog. Being nonzero shows that a screen space
        // was obtained, and the refused release shows that it has been given back already, on the
        // cancelled path too.
        EXPECT_NE(window().pfdFontdlg.hpsScreen, 0u);
        EXPECT_FALSE(WinReleasePS(window().pfdFontdlg.hpsScreen)) << "already released";
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(Dialogs, TheSettingDialogsOpenFromTheMenuAndOkayStores) {
  // Makes a handler that types a value into a dialog's spin field and presses its Okay button. The
  // values are captured by copy because the handler runs long after this call has returned. The
  // command is posted, not sent, so the dialog takes it from its queue once the handler is done.
  auto okay_with = [](ULONG spin, ULONG okay, const char* typed) {
    return [=](HWND dlg) {
      WinSetWindowText(WinWindowFromID(dlg, spin), typed);
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(okay)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    };
  };
  ProgramRun run;
  run.on_dialog(IDD_TABS, okay_with(IDC_TABS_SPIN, IDC_TABS_OKAY, "4"))
      .on_dialog(IDD_HEXDISP, okay_with(IDC_HEXDISP_SPIN, IDC_HEXDISP_OKAY, "250"))
      .choose(IDM_TABS)
      .choose(IDM_HEX_REFRESH)
      .act([] {
        // The typed strings "4" and "250" arrive in the settings as numbers, each in the member of
        // its own dialog.
        EXPECT_EQ(program().settings.tab_cnt, 4);
        EXPECT_EQ(program().settings.hexdisp_cnt, 250);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  // The list holds the whole run: dialog 200 opens before and after the two setting dialogs, which
  // come in the order they were chosen.
  EXPECT_EQ(run.dialogs_shown, (std::vector<ULONG>{200, IDD_TABS, IDD_HEXDISP, 200}));
}

TEST_F(Dialogs, PrintWritesTheTextResultsAndNothingForTheChecksumType) {
  std::string old_file = folder.write("old.txt", "alpha\n");
  std::string new_file = folder.write("new.txt", "beta\n");
  std::string printer = folder.file("printer.txt");
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  // Reads the printer file afresh at each call, as bytes, so that the carriage returns can be
  // compared.
  auto printed = [&] {
    std::ifstream in(printer, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string text_printout;
  // Starts as true, so that the test fails if the step that sets it is not reached.
  bool printed_for_checksum = true;
  ProgramRun run;
  run.choose(IDM_COMPARE)
      .wait_for_run_end()
      .choose(IDM_PRINT)
      .act([&] {
        text_printout = printed();
        // With the first printout gone, a file found at this path later can only come from the
        // second Print.
        std::filesystem::remove(printer);
      })
      .choose(IDM_CHECKSUM)
      .choose(IDM_PRINT)
      .act([&] { printed_for_checksum = std::filesystem::exists(printer); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // The single line differs, so the printout has one inserted and one deleted line, the insertion
  // first and both numbered from 0000. Result lines end in CR LF CR, the two header lines in CR
  // LF.
  EXPECT_EQ(text_printout, "Old File: " + upper_cased(old_file) + "\r\nNew File: " + upper_cased(new_file) +
                               "\r\n"
                               "Ins(#0000) beta \r\n\r"
                               "Del(#0000) alpha \r\n\r");
  EXPECT_FALSE(printed_for_checksum);
}

TEST_F(Dialogs, PrintWritesTheHexRowsAndAfterRefreshOnlyTheHeaders) {
  std::string old_file = folder.write("old.bin", "abc");
  std::string new_file = folder.write("new.bin", "abd");
  std::string printer = folder.file("printer.txt");
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  auto printed = [&] {
    std::ifstream in(printer, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string rows, after_refresh;
  ProgramRun run;
  run.choose(IDM_HEX)
      .choose(IDM_COMPARE)
      .wait_for_run_end()
      .choose(IDM_PRINT)
      .act([&] { rows = printed(); })
      .choose(IDM_REFRESH)
      .choose(IDM_PRINT)
      .act([&] { after_refresh = printed(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  const std::string headers =
      "Old File: " + upper_cased(old_file) + "\r\nNew File: " + upper_cased(new_file) + "\r\n";
  // The hex and text columns are 16 characters wide. Three bytes leave 13 of them blank.
  const std::string gap(13, ' ');
  // A row takes two printed lines, with the high hex digit of each byte above the low one. "abc"
  // is 61 62 63, so 666 stands over 123; "abd" ends in 64, so its lower line is 124. The text
  // stands at the right end of its column, on the upper line only.
  EXPECT_EQ(rows, headers + "000000 666" + gap + " " + gap + "abc 666" + gap + " " + gap + "abd\r\n" +
                      "       123" + gap + " " + std::string(16, ' ') + " 124" + gap + "\r\n");
  // The printer file was not removed in between, so this also shows that a new printout replaces
  // the one before instead of being added to it.
  EXPECT_EQ(after_refresh, headers);
}

}  // namespace
}  // namespace program_test
