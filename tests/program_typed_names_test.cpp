// Names typed into the entry fields: taken whole when they fit the 260-byte
// buffers, refused with a message when they do not, never cut.
#include "program_harness.h"

#include <cstring>

namespace program_test {
namespace {

using TypedNames = ProgramTest;

// The ways a typed name reaches its buffer: the field loses the focus, or a
// command looks at the fields that changed.
enum class Path { focus_loss, changed_fields };

void take_typed(HWND field, Path path) {
  if (path == Path::focus_loss) {
    WinSetFocus(HWND_DESKTOP, field);
    WinSetFocus(HWND_DESKTOP, window().hwndmain);
  } else {
    copy_typed_names(program());
  }
}

TEST_F(TypedNames, ANameTooLongForItsBufferIsRefusedWholeAndTheUserIsTold) {
  struct Field {
    const char* which;
    HWND MainWindow::*hwnd;
    char (FileNames::*buffer)[kFileNameBufferSize];
    const char* title;
  } fields[] = {{"old", &MainWindow::hwnd_oldef, &FileNames::sz_OldFileName_EF, "Old File"},
                {"new", &MainWindow::hwnd_newef, &FileNames::sz_NewFileName_EF, "New File"}};
  struct Length {
    size_t typed;
    bool taken;
  } lengths[] = {{259, true}, {260, false}, {300, false}};  // 300: the field keeps 260 of them

  ProgramRun run;
  run.act([&] {
       for (Path path : {Path::focus_loss, Path::changed_fields})
         for (const Field& f : fields)
           for (const Length& l : lengths) {
             SCOPED_TRACE(std::string(f.which) + " " + std::to_string(l.typed) +
                          (path == Path::focus_loss ? " on focus loss" : " for a command"));
             char* buffer = program().names.*f.buffer;
             HWND field = window().*f.hwnd;
             std::strcpy(buffer, "earlier.txt");
             pm::headless::driver().messageBoxes.clear();
             std::string name(l.typed, f.which[0]);
             for (HWND each : {window().hwnd_oldef, window().hwnd_newef}) WinSendMsg(each, EM_QUERYCHANGED, 0, 0);
             WinSetWindowText(field, name.c_str());
             take_typed(field, path);
             if (l.taken) {
               EXPECT_EQ(std::string(buffer), name);
               EXPECT_TRUE(boxes().empty());
               continue;
             }
             EXPECT_STREQ(buffer, "") << "neither a cut name nor the one before";
             EXPECT_EQ(text_of(field).size(), 260u) << "what was typed stays in the field to be mended";
             ASSERT_EQ(boxes().size(), 1u);
             EXPECT_EQ(boxes()[0].text, std::string("The ") + f.which +
                                            " file name typed is longer than 259 characters and was not used.");
             EXPECT_EQ(boxes()[0].title, f.title);
             EXPECT_EQ(boxes()[0].style, MB_OK | MB_WARNING);
             EXPECT_EQ(boxes()[0].owner, window().hwndmain);
           }
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

// On the desktop the message box takes the focus from the field it speaks of;
// that loss of focus must not bring a second box.
TEST_F(TypedNames, TheFocusTheRefusalTakesFromTheFieldDoesNotTellAgain) {
  ProgramRun run;
  run.act([&] {
       auto& driver = pm::headless::driver();
       driver.onMessageBox = [](const pm::headless::MessageBoxRecord& box) {
         WinSetFocus(HWND_DESKTOP, window().hwndmain);
         return pm::defaultMessageBoxAnswer(box.style);
       };
       WinSetWindowText(window().hwnd_oldef, std::string(260, 'o').c_str());
       WinSetFocus(HWND_DESKTOP, window().hwnd_oldef);
       pm::headless::driver().messageBoxes.clear();
       copy_typed_names(program());
       driver.onMessageBox = nullptr;
       EXPECT_EQ(boxes().size(), 1u);
       EXPECT_STREQ(program().names.sz_OldFileName_EF, "");
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

}  // namespace
}  // namespace program_test
