// What the result views learn of a row besides its text: its kind, the bytes
// of a hex row that differ, and what a screen reader says of it.
#include "engine_fixture.h"

#include "shell/resultviews.h"

namespace {

using Kind = pm::RowSource::Kind;

// The old lines are "same", "old" and 100,000 x's; the new ones are "same" and "new". Four rows
// must come out: the equal pair, the insertion, then the two deletions, so the inserted line of a
// change stands before the deleted ones.
TEST(RowSources, TextRowsTellTheirKindAndReadAsKindNumberAndABoundedLine) {
  engine::TextResults results;
  std::atomic<bool> stop{false};
  engine::TextOptions show_all;
  // Row 0 is expected to be the equal pair, so equal lines have to be rows too.
  show_all.show_all = true;
  const std::string long_line(100'000, 'x');
  auto old_image = engine_test::image_of("same\r\nold\n" + long_line + "\n");
  auto new_image = engine_test::image_of("same\r\nnew\n");
  results.begin_run(old_image, new_image);
  {
    // The block ends the writer's life before the rows are counted and read.
    engine::TextWriter out(results);
    engine::compare_text(*old_image, *new_image, show_all, stop, out);
  }
  const USHORT tabs_as_they_are = 0;
  const TextRowSource rows(results, tabs_as_they_are);
  std::vector<std::pair<Kind, std::string>> said;
  for (size_t row = 0; row < results.size(); ++row) said.emplace_back(rows.rowKind(row), rows.accessibleText(row));
  // An ASSERT, because the checks below index up to said[3].
  ASSERT_EQ(said.size(), 4u);
  EXPECT_EQ(said[0], std::make_pair(Kind::equal, std::string("Equal lines 0 and 0: same")));
  EXPECT_EQ(said[1].first, Kind::inserted);
  EXPECT_EQ(said[1].second, "Inserted line 1: new");
  EXPECT_EQ(said[2], std::make_pair(Kind::deleted, std::string("Deleted line 1: old")));
  EXPECT_EQ(said[3].first, Kind::deleted);
  EXPECT_EQ(said[3].second.substr(0, 17), "Deleted line 2: x");
  EXPECT_LT(said[3].second.size(), 20'000u) << "a screen reader gets the start of a long line";
  EXPECT_EQ(results.line_text(3), long_line) << "the whole line stays in the results";
}

TEST(RowSources, ALatin1FilesLinesAreShownAsUtf8AndCopiedAsTheyAre) {
  engine_test::TempDir dir;
  // A lone E9 byte followed by a line feed is not valid UTF-8, so this file is taken for Latin-1;
  // the new file spells the same letter as C3 A9.
  auto old_image = engine_test::load(dir.write("old", "caf\xE9\n"));
  auto new_image = engine_test::load(dir.write("new", "caf\xC3\xA9\n"));
  ASSERT_EQ(old_image->encoding, engine::Encoding::latin1);
  engine::TextResults results;
  std::atomic<bool> stop{false};
  results.begin_run(old_image, new_image);
  {
    engine::TextWriter out(results);
    engine::compare_text(*old_image, *new_image, engine::TextOptions{}, stop, out);
  }
  const USHORT tabs_as_they_are = 0;
  const TextRowSource rows(results, tabs_as_they_are);
  ASSERT_EQ(results.size(), 2u);
  // Each row is asked for its kind, so the loop does not depend on which of the two comes first.
  for (size_t row = 0; row < 2; ++row) {
    const bool deleted = rows.rowKind(row) == Kind::deleted;
    // Both rows look the same on screen apart from Del and Ins, while the copied text below keeps
    // the single byte E9 of the old file.
    EXPECT_EQ(rows.shownText(row, 0), std::string(deleted ? "Del" : "Ins") + "(#0000) caf\xC3\xA9 ");
    EXPECT_EQ(rows.rowText(row, 0), deleted ? "Del(#0000) caf\xE9 " : "Ins(#0000) caf\xC3\xA9 ");
  }
}

TEST(RowSources, HexRowsMarkTheBytesThatDifferOrThatOnlyOneFileHas) {
  engine::HexResults results;
  engine::HexRow row;
  row.row = 10;
  for (int i = 0; i < 16; ++i) row.old_bytes[i] = row.new_bytes[i] = static_cast<unsigned char>('a' + i);
  row.new_bytes[3] = 'Z';
  row.old_count = 16;
  // Bytes 14 and 15 are equal in both arrays, but the new file has only 14 bytes here, so the
  // counts have to mark them: with byte 3 the mask is 0xC008.
  row.new_count = 14;
  results.append(&row, 1);
  const HexRowSource rows(results);
  EXPECT_EQ(rows.differingBytes(0), (1u << 3) | (1u << 14) | (1u << 15));
  // Row 10 of 16 bytes each starts at byte 160, which is A0 in hex.
  EXPECT_EQ(rows.accessibleText(0), "Offset 0000A0 differs");
}

}  // namespace
