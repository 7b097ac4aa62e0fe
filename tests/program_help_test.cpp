// On-line help of the whole program: help on menu items and controls through
// the help tables, the Help menu, and help from inside the file dialogs.
#include "program_harness.h"

#include <sys/stat.h>

#include "pm/help.h"
#include "pm/stddlg.h"

namespace program_test {
namespace {

using pm::headless::HelpShownRecord;

// Asks the running program for help on menu items, controls, Help menu commands and file dialogs,
// and checks which panels come up. A test queues steps on a ProgramRun; nothing happens until
// run() starts the program and plays one step per idle, with IDM_EXIT as the last step. The
// evidence is the driver's single list of shown panels, so steps that ask repeatedly clear or take
// it in between, or an earlier panel would count for a later request. The helpers that read the
// list are static, which lets lambdas call them without capturing the test.
class Help : public ProgramTest {
 protected:
  static std::vector<HelpShownRecord>& shown() { return pm::headless::driver().helpShown; }
  // The panels shown since the last call, the index as 0xFFFF.
  static std::vector<int> take_shown() {
    std::vector<int> panels;
    for (const HelpShownRecord& r : shown()) panels.push_back(r.isIndex ? 0xFFFF : r.panel);
    shown().clear();
    return panels;
  }
  std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  }
};

TEST_F(Help, MenuItemsAndControlsShowTheirPanelsAndItemsWithoutOneTheExtendedHelp) {
  struct Case {
    const char* what;
    std::function<BOOL()> ask;
    int panel;
  };
  // Entries of the help tables give a panel of their own; the rows marked as having no entry all
  // expect 322, the extended help, whether the item is disabled, enabled or a control.
  std::vector<Case> cases = {
      {"File > Old...", [] { return pm::requestHelpOnMenuItem(menu(), IDM_OLD); }, 902},
      {"File > Print", [] { return pm::requestHelpOnMenuItem(menu(), IDM_PRINT); }, 905},
      {"File > Save Differences As", [] { return pm::requestHelpOnMenuItem(menu(), IDM_SAVE_DIFFERENCES); }, 930},
      {"View > Copy as Patch", [] { return pm::requestHelpOnMenuItem(menu(), IDM_COPY_AS_PATCH); }, 1028},
      {"Ascii Options > Show all data", [] { return pm::requestHelpOnMenuItem(menu(), IDM_ASCII_SHOWALL); }, 1015},
      {"Hex Options > Align Inserted Bytes", [] { return pm::requestHelpOnMenuItem(menu(), IDM_ALIGN_HEX); }, 1018},
      {"File > Stop (disabled, no entry)", [] { return pm::requestHelpOnMenuItem(menu(), IDM_STOP); }, 322},
      {"Options > Fonts... (no entry)", [] { return pm::requestHelpOnMenuItem(menu(), IDM_FONTS); }, 322},
      {"old-file field", [] { return pm::requestHelpOnControl(window().hwnd_oldef); }, 703},
      {"new-file field", [] { return pm::requestHelpOnControl(window().hwnd_newef); }, 704},
      {"text result list", [] { return pm::requestHelpOnControl(window().hwnd_lb); }, 707},
      {"hex result container (no entry)", [] { return pm::requestHelpOnControl(window().hwnd_container); }, 322},
  };
  ProgramRun run;
  // One step for each case. The lambda keeps a reference into cases, which is valid because cases
  // outlives run.run() below and is not changed after this loop.
  for (const Case& c : cases)
    run.act([&c] {
      shown().clear();
      EXPECT_TRUE(c.ask()) << c.what;
      // Comparing the whole list, not just its last element, also catches a request that shows a
      // second panel.
      EXPECT_EQ(take_shown(), std::vector<int>{c.panel}) << c.what;
    });
  run.act([] { EXPECT_EQ(pm::headless::driver().messageBoxes.size(), 0u); });
  run.choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(Help, HelpMenuWorksBeforeAndDuringARun) {
  // A pipe nobody writes to: the run goes on until Stop.
  std::string old_file = folder.write("old.txt", lines(200000));
  std::string new_file = folder.file("pipe");
  ASSERT_EQ(mkfifo(new_file.c_str(), 0600), 0);
  std::vector<int> before, during, commands;
  ProgramRun run;
  // choose_now handles each command inside its step, so both panels are already recorded when the
  // next step takes them. Taking empties the list, which keeps these two out of during.
  run.choose_now(IDM_HELP_FOR_HELP)
      .choose_now(IDM_HELP_INDEX)
      .act([&] { before = take_shown(); })
      .choose_now(IDM_COMPARE)
      .choose_now(IDM_HELP_FOR_HELP)
      .choose_now(IDM_HELP_INDEX)
      .act([&] {
        // A nonzero worker here proves that the two help commands were handled while the
        // comparison was running, not after it.
        EXPECT_NE(running_worker(program().results), 0u) << "the run is still going on";
        during = take_shown();
      })
      .choose_now(IDM_STOP)
      .wait_for_run_end()
      .act([&] {
        shown().clear();
        // These commands are sent straight to the client window and not chosen from the menu.
        // WinSendMsg returns after the handling, so the list can be read right after the loop.
        for (USHORT command : {IDM_EXT_HELP, IDM_KEYS_HELP})
          WinSendMsg(window().hwndCl, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        commands = take_shown();
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(before, (std::vector<int>{0, 0xFFFF}));
  EXPECT_EQ(during, (std::vector<int>{0, 0xFFFF}));
  EXPECT_EQ(commands, std::vector<int>{322}) << "322 shows extended help, 323 nothing";
}

TEST_F(Help, TheFileDialogsHelpShowsThePanelOfTheCommandThatOpenedIt) {
  std::vector<std::vector<int>> fromDialog;
  // Stands in for the person at the file dialog: it asks for help on the dialog's owner, keeps the
  // panels, and returns no file name. The program goes on to the next step without a choice.
  pm::headless::driver().onFileDialog = [&](const pm::headless::FileDialogRecord& r) -> std::optional<std::string> {
    shown().clear();
    pm::requestFileDialogHelp(r.owner);
    fromDialog.push_back(take_shown());
    return std::nullopt;
  };
  ProgramRun run;
  run.choose(IDM_OLD).choose(IDM_NEW).choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  // One inner list for each dialog, in the order opened: IDM_OLD gives 302, IDM_NEW gives 303.
  EXPECT_EQ(fromDialog, (std::vector<std::vector<int>>{{302}, {303}}));
}

TEST_F(Help, TheShownPanelsCarryTheHelpWindowTitleAndText) {
  ProgramRun run;
  run.act([] {
       pm::requestHelpOnMenuItem(menu(), IDM_COMPARE);
       // A failed ASSERT leaves only this lambda, so the IDM_EXIT step still runs and the program
       // ends. It also guards the shown()[0] reads below.
       ASSERT_EQ(shown().size(), 1u);
       EXPECT_EQ(shown()[0].windowTitle, "Veldrift");
       EXPECT_EQ(shown()[0].panelTitle, "File > Compare");
       EXPECT_NE(shown()[0].text.find("Compares the old file with the new file"), std::string::npos);
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

}  // namespace
}  // namespace program_test
