// Align Inserted Bytes in the whole program: the menu item and its setting,
// and the hex view, status bar, navigation and printing of an aligned run.
#include "program_harness.h"

namespace program_test {
namespace {

using ProgramHexAlign = ProgramTest;

TEST_F(ProgramHexAlign, TheItemTogglesItsMarkAndTheSettingWhichIsKeptForTheNextStart) {
  ProgramRun first;
  first.act([] { EXPECT_FALSE(checked(IDM_ALIGN_HEX)); })
      .choose(IDM_ALIGN_HEX)
      .act([] {
        EXPECT_TRUE(checked(IDM_ALIGN_HEX));
        EXPECT_EQ(program().settings.align_hex, 1u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(first.run({}), 0);

  ProgramRun second;
  second.act([] { EXPECT_EQ(program().settings.align_hex, 1u); })
      .choose(IDM_ALIGN_HEX)
      .act([] {
        EXPECT_FALSE(checked(IDM_ALIGN_HEX));
        EXPECT_EQ(program().settings.align_hex, 0u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(second.run({}), 0);
}

}  // namespace
}  // namespace program_test
