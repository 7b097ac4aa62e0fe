// Files dropped from a file manager: on a name field they fill that field, on
// the rest of the window Old File first, then New File; a name too long for its
// buffer is refused and told; during a run a drop changes nothing.
#include "pm/drop.h"
#include "program_harness.h"

#include <sys/stat.h>

#include <cstring>

namespace program_test {
namespace {

using DroppedFiles = ProgramTest;

// These two read the program's name buffers. The entry fields hold their own text and are read
// with text_of, which lets expect_names notice when the two drift apart.
std::string old_name() { return program().names.sz_OldFileName_EF; }
std::string new_name() { return program().names.sz_NewFileName_EF; }

// Empties the fields and the buffers alike, because expect_names compares both.
void clear_names() {
  for (HWND field : {window().hwnd_oldef, window().hwnd_newef}) WinSetWindowText(field, "");
  program().names.sz_OldFileName_EF[0] = program().names.sz_NewFileName_EF[0] = '\0';
}

// Fields and buffers hold the same names.
void expect_names(const std::string& old_file, const std::string& new_file) {
  EXPECT_EQ(old_name(), old_file);
  EXPECT_EQ(new_name(), new_file);
  EXPECT_EQ(text_of(window().hwnd_oldef), old_file);
  EXPECT_EQ(text_of(window().hwnd_newef), new_file);
}

TEST_F(DroppedFiles, FillTheFieldDroppedOnOrOldThenNewWhenDroppedOnTheWindow) {
  enum class On { old_field, new_field, frame, list };
  struct Drop {
    On on;
    std::vector<std::string> names;
  };
  // The drops of a case are made one after the other, and the two names are what must be left
  // after the last one.
  struct Case {
    const char* what;
    std::vector<Drop> drops;
    std::string old_file, new_file;
  } cases[] = {
      {"on Old File, the first name only", {{On::old_field, {"/a", "/b"}}}, "/a", ""},
      {"on New File", {{On::new_field, {"/b"}}}, "", "/b"},
      {"two on the window", {{On::frame, {"/a", "/b", "/c"}}}, "/a", "/b"},
      {"one and then one on the window", {{On::frame, {"/a"}}, {On::frame, {"/b"}}}, "/a", "/b"},
      {"on the result list, part of the window", {{On::list, {"/a"}}}, "/a", ""},
      {"a third single drop fills Old File again",
       {{On::frame, {"/a"}}, {On::frame, {"/b"}}, {On::frame, {"/c"}}},
       "/c",
       "/b"},
      {"two after one: the two fill both fields",
       {{On::frame, {"/a"}}, {On::frame, {"/b", "/c"}}},
       "/b",
       "/c"},
  };
  ProgramRun run;
  run.act([&] {
       for (const Case& c : cases) {
         SCOPED_TRACE(c.what);
         clear_names();
         // Remembers between drops which field a single name dropped on the window fills next.
         // With /a, /b and /c dropped singly, Old File gets /a, New File gets /b, and /c replaces
         // /a. Without the reset, a case that ends halfway through this turn would shift the next
         // one. Two names at once fill both fields whatever the turn.
         window().drop_fills_new = false;
         for (const Drop& d : c.drops) {
           HWND on = d.on == On::old_field   ? window().hwnd_oldef
                     : d.on == On::new_field ? window().hwnd_newef
                     : d.on == On::list      ? window().hwnd_lb
                                             : window().hwndmain;
           // Surplus names do not make a drop fail: a second name on a field and a third on the
           // window are ignored, and the result is still true.
           EXPECT_TRUE(pm::dropFiles(on, d.names));
         }
         expect_names(c.old_file, c.new_file);
         EXPECT_TRUE(boxes().empty());
       }
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(DroppedFiles, ANameTooLongForItsBufferIsRefusedWholeAndTheUserIsTold) {
  // 259 characters is the longest name accepted and 260 the first length refused, so the two
  // strings sit on either side of the limit.
  const std::string fits(259, 'f'), too_long(260, 'x');
  ProgramRun run;
  run.act([&] {
       for (HWND on : {window().hwnd_oldef, window().hwnd_newef}) {
         const bool old = on == window().hwnd_oldef;
         SCOPED_TRACE(old ? "old" : "new");
         clear_names();
         EXPECT_TRUE(pm::dropFiles(on, {fits}));
         // Emptied after the accepted drop, so that the box counted below belongs to the refused
         // one.
         pm::headless::driver().messageBoxes.clear();
         EXPECT_FALSE(pm::dropFiles(on, {too_long}));
         // The name that was there stays, in the field and in the buffer.
         expect_names(old ? fits : "", old ? "" : fits);
         ASSERT_EQ(boxes().size(), 1u);
         EXPECT_EQ(boxes()[0].text, std::string("The ") + (old ? "old" : "new") +
                                        " file name dropped is longer than 259 characters and was not used.");
         EXPECT_EQ(boxes()[0].title, old ? "Old File" : "New File");
         EXPECT_EQ(boxes()[0].style, MB_OK | MB_WARNING);
       }
       // On the window: the short one of two is still taken.
       clear_names();
       pm::headless::driver().messageBoxes.clear();
       // The result is true as soon as one of the names is used. The second name keeps its place
       // and goes to New File, although the first was refused and Old File stays empty.
       EXPECT_TRUE(pm::dropFiles(window().hwndmain, {too_long, "/b"}));
       expect_names("", "/b");
       EXPECT_EQ(boxes().size(), 1u);
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(DroppedFiles, DroppedNamesAreComparedAndADropDuringARunChangesNothing) {
  TempFolder folder;
  const std::string old_file = folder.write("old.txt", "same\nold only\n");
  const std::string new_file = folder.write("new.txt", "same\nnew only\n");
  // A pipe nobody writes to: the run goes on until Stop.
  const std::string pipe = folder.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ProgramRun run;
  run.act([&] { EXPECT_TRUE(pm::dropFiles(window().hwndmain, {old_file, new_file})); })
      .choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        // One deleted and one inserted line; the line that both files share is not listed.
        EXPECT_EQ(list_items().size(), 2u);
        // Drops are accepted again once the run has ended. This one puts the pipe in place of the
        // new file for the second run.
        EXPECT_TRUE(pm::dropFiles(window().hwnd_newef, {pipe}));
      })
      .choose_now(IDM_COMPARE)
      .act([&] {
        // The refusals below mean something only while a worker is busy, so the step stops here if
        // the run is already over.
        ASSERT_NE(running_worker(program().results), 0u) << "the run is still going on";
        const std::string old_before = old_name(), new_before = new_name();
        // A field, the window and the list refuse alike during a run, and the names stay those the
        // run was started with.
        EXPECT_FALSE(pm::dropFiles(window().hwnd_oldef, {"/a"}));
        EXPECT_FALSE(pm::dropFiles(window().hwndmain, {"/a", "/b"}));
        EXPECT_FALSE(pm::dropFiles(window().hwnd_lb, {"/a"}));
        EXPECT_EQ(old_name(), old_before);
        EXPECT_EQ(new_name(), new_before);
      })
      .choose_now(IDM_STOP)
      .wait_for_run_end()
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(DroppedFiles, NothingIsSentWithoutANameOrToAWindowThatIsGone) {
  ProgramRun run;
  run.act([&] {
       EXPECT_FALSE(pm::dropFiles(window().hwnd_oldef, {}));
       // A handle that belongs to no window of this program.
       EXPECT_FALSE(pm::dropFiles(0xDEAD, {"/a"}));
       expect_names("", "");
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

}  // namespace
}  // namespace program_test
