// Side by Side as a person reads a real change: a small Python module with a
// renamed function, a function moved up, a loop re-indented under a new `if`
// and two changed numbers, and a paragraph of prose rewritten in places.
// Similar lines face each other, only the changed words and the added
// indentation are marked, and the moved function is shown as moved at both
// ends, with a way from one end to the other. Pictures of both pairs, in a
// light and a dark palette, go to the build folder's screenshots.
#include "pm/qt/rowtint.h"
#include "pm/qt/sidebyside.h"
#include "tests/qt/program_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using desktop::Scenario;
using M = pm::qt::SideBySideModel;

const char* const kOldModule = R"("""Text helpers for the report printer."""

import textwrap

MAX_WIDTH = 70
INDENT = 4


def wrap(text, width=MAX_WIDTH):
    """Wrap text to the given width."""
    return textwrap.wrap(text, width)


def indent_lines(lines, indents):
    result = []
    for line in lines:
        result.append(" " * INDENT + line)
    return result


def shorten(text, limit=40):
    """Cut text to at most limit characters."""
    if len(text) <= limit:
        return text
    return text[: limit - 3] + "..."
)";

const char* const kNewModule = R"("""Text helpers for the report printer."""

import textwrap

MAX_WIDTH = 72
INDENT = 2


def shorten(text, limit=40):
    """Cut text to at most limit characters."""
    if len(text) <= limit:
        return text
    return text[: limit - 3] + "..."


def wrap_text(text, width=MAX_WIDTH):
    """Wrap text to the given width."""
    return textwrap.wrap(text, width)


def indent_lines(lines, indents):
    result = []
    if indents:
        for line in lines:
            result.append(" " * INDENT + line)
    return result
)";

const char* const kOldProse =
    "Permission is granted to copy and share this text in any medium,\n"
    "provided that the notice above is kept with every copy.\n"
    "Also, for each copy you make you must say where it came from.\n"
    "The text comes as it is, without a promise of any kind.\n"
    "In no event shall the authors be held liable for any claim.\n";

const char* const kNewProse =
    "Permission is granted to copy, change and share this text in any medium,\n"
    "provided that the notice above is kept with every copy.\n"
    "For every copy you make you must say where it came from.\n"
    "The text comes as it is, without a warranty of any kind.\n"
    "In no event shall the authors be held liable for any claim.\n";

using desktop::PaletteKept;

class MarkedSideBySide : public desktop::ProgramOnDesktop {
 protected:
  bool panesShown() { return panes() && panes()->isVisible(); }
  size_t selectedRow() {
    return static_cast<size_t>(WinSendMsg(window().hwnd_sbs, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
  }
  // The pixels of a cell drawn in that colour.
  int pixelsOf(int r, int column, const QColor& colour) {
    QTableView* t = paneTable();
    const QImage image = t->viewport()->grab(t->visualRect(t->model()->index(r, column))).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
  }
  // The row whose old or new text is exactly text; -1 when none.
  int rowOf(int column, const QString& text) {
    for (int r = 0; r < rows(paneTable()); ++r)
      if (row(paneTable(), r, column) == text) return r;
    return -1;
  }

  // Compares the pair in Side by Side and hands the panes to check, then
  // takes pictures in a light and a dark palette.
  void comparePair(const std::string& old_name, const std::string& new_name, const QString& picture,
                   const std::function<void()>& check) {
    PaletteKept kept;
    Scenario s;
    s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
    s.then("side by side", [&] { return mainReady(); }, [&] {
      mainWindow()->resize(1280, 720);
      choose("View", "Side by Side");
    });
    s.then("compare", [&] { return mainReady() && panesShown(); }, [&] { choose("File", "Compare"); });
    s.then("compared", [&] { return rows(paneTable()) > 0 && item("File", "Compare")->isEnabled(); }, [&] {
      QTest::qWait(50);
      check();
      desktop::screenshot(mainWindow(), picture + QStringLiteral("-light"));
      QApplication::setPalette(desktop::darkPalette());
    });
    s.then("dark", [&] { return paneTable()->palette().color(QPalette::Base) == QColor(30, 30, 30); }, [&] {
      QTest::qWait(50);
      const pm::qt::RowTints tints = pm::qt::rowTintsFor(paneTable()->palette());
      for (const QColor& tint : {tints.moved, tints.differingSpace, tints.differingByte})
        EXPECT_GE(pm::qt::contrastRatio(tint, paneTable()->palette().color(QPalette::Text)), 4.5);
      desktop::screenshot(mainWindow(), picture + QStringLiteral("-dark"));
      choose("File", "Exit");
    });
    s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
    EXPECT_EQ(run(s, {path(old_name), path(new_name)}), 0);
  }
};

TEST_F(MarkedSideBySide, AModuleShowsItsRenamedMovedAndReindentedLinesAsAPersonReadsThem) {
  write("old.py", kOldModule);
  write("new.py", kNewModule);
  comparePair("old.py", "new.py", QStringLiteral("sidebyside-module"), [&] {
    // Each line of the re-indented loop faces its old self; the new `if` faces a band.
    const int loop = rowOf(M::newText, QStringLiteral("        for line in lines:"));
    ASSERT_GE(loop, 0);
    EXPECT_EQ(row(paneTable(), loop, M::oldText), QStringLiteral("    for line in lines:"));
    EXPECT_EQ(row(paneTable(), loop + 1, M::oldText), QStringLiteral("        result.append(\" \" * INDENT + line)"));
    EXPECT_EQ(row(paneTable(), loop - 1, M::newText), QStringLiteral("    if indents:"));
    EXPECT_EQ(row(paneTable(), loop - 1, M::oldText), QString());
    // Only the added indentation is marked, quietly: no changed word in the loop.
    const pm::qt::RowTints tints = pm::qt::rowTintsFor(paneTable()->palette());
    EXPECT_GT(pixelsOf(loop, M::newText, tints.differingSpace), 0);
    EXPECT_EQ(pixelsOf(loop, M::newText, tints.differingByte), 0);
    EXPECT_EQ(pixelsOf(loop, M::oldText, tints.differingByte), 0);
    // The moved function: both ends say so, and Enter on one end goes to the other.
    const int moved = rowOf(M::newText, QStringLiteral("def shorten(text, limit=40):"));
    ASSERT_GE(moved, 0);
    const QModelIndex there = paneTable()->model()->index(moved, M::newText);
    EXPECT_TRUE(there.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Moved from old line 21")))
        << there.data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_TRUE(there.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("moved from old line 21")));
    EXPECT_EQ(row(paneTable(), moved, M::oldText), QString()) << "a moved line faces a band";
    // Its own tint, readable, and a stripe that says so without the colour.
    EXPECT_GE(pm::qt::contrastRatio(tints.moved, paneTable()->palette().color(QPalette::Text)), 4.5);
    EXPECT_GT(pixelsOf(moved, M::newText, tints.moved), 0);
    EXPECT_GT(pixelsOf(moved, M::newText, tints.movedMark), 0);
    paneTable()->setFocus();
    paneTable()->setCurrentIndex(there);
    QTest::keyClick(paneTable(), Qt::Key_Return);
    const size_t other = selectedRow();
    ASSERT_LT(other, static_cast<size_t>(rows(paneTable())));
    EXPECT_EQ(row(paneTable(), static_cast<int>(other), M::oldText), QStringLiteral("def shorten(text, limit=40):"));
    EXPECT_EQ(row(paneTable(), static_cast<int>(other), M::oldNumber), QStringLiteral("\u2191 21"));
    const auto* bar = qobject_cast<QLabel*>(widget(window().hwnd_status));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().contains(QStringLiteral("1 block moved"))) << bar->text().toStdString();
  });
}

TEST_F(MarkedSideBySide, ProseShowsItsChangedWordsWhole) {
  write("old.txt", kOldProse);
  write("new.txt", kNewProse);
  comparePair("old.txt", "new.txt", QStringLiteral("sidebyside-prose"), [&] {
    ASSERT_EQ(rows(paneTable()), 5);
    const auto* model = dynamic_cast<const M*>(paneTable()->model());
    ASSERT_NE(model, nullptr);
    using Span = pm::PairSource::Span;
    const auto spans = [&](size_t r, pm::PairSource::Side side) {
      const pm::PairSource::Row* shown = model->rowAt(r);
      return shown ? shown->cell(side).changed : std::vector<Span>{};
    };
    // "Also, for each" became "For every": one mark on each side, not letters.
    EXPECT_EQ(spans(2, pm::PairSource::Side::old_file), (std::vector<Span>{{0, 14}}));
    EXPECT_EQ(spans(2, pm::PairSource::Side::new_file), (std::vector<Span>{{0, 9}}));
    EXPECT_EQ(spans(3, pm::PairSource::Side::old_file), (std::vector<Span>{{35, 7}}));
    EXPECT_EQ(spans(3, pm::PairSource::Side::new_file), (std::vector<Span>{{35, 8}}));
  });
}

// The ink of a cell's text: its dark pixels, as they stand in a light palette
// whatever the tint behind them.
struct Ink {
  int left = -1, right = -1, pixels = 0;
};

TEST_F(MarkedSideBySide, ALatin1FilesLettersAreDrawnAsTheSameLettersFromUtf8) {
  // Latin-1 bytes (not UTF-8) against the same letters written in UTF-8.
  write("latin1.txt", "Gr\xFC\xDF aus K\xF6ln, caf\xE9 cr\xE8me\n");
  write("utf8.txt", "Gr\xC3\xBC\xC3\x9F aus K\xC3\xB6ln, caf\xC3\xA9 cr\xC3\xA8me\n");
  const auto inkOf = [&](int column) {
    QTableView* t = paneTable();
    const QImage image = t->viewport()->grab(t->visualRect(t->model()->index(0, column))).toImage();
    Ink ink;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 100) {
          if (ink.left < 0) ink.left = x;
          ink.right = x;
          ++ink.pixels;
        }
    return ink;
  };
  comparePair("latin1.txt", "utf8.txt", QStringLiteral("sidebyside-latin1"), [&] {
    ASSERT_EQ(rows(paneTable()), 1);
    const QString letters = QString::fromUtf8("Gr\u00FC\u00DF aus K\u00F6ln, caf\u00E9 cr\u00E8me");
    EXPECT_EQ(row(paneTable(), 0, M::oldText), letters);
    EXPECT_EQ(row(paneTable(), 0, M::newText), letters);
    // Drawn alike: the same stretch of ink, and nearly the same amount of it
    // (the tints behind differ, so a few edge pixels may fall either way). A
    // byte drawn as a replacement mark or as two letters would differ widely.
    const Ink latin1 = inkOf(M::oldText), utf8 = inkOf(M::newText);
    ASSERT_GT(utf8.pixels, 0);
    EXPECT_NEAR(latin1.left, utf8.left, 1);
    EXPECT_NEAR(latin1.right, utf8.right, 1);
    EXPECT_NEAR(latin1.pixels, utf8.pixels, utf8.pixels / 20);
    const auto* bar = qobject_cast<QLabel*>(widget(window().hwnd_status));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().contains(QStringLiteral("Latin-1"))) << bar->text().toStdString();
  });
}

}  // namespace
