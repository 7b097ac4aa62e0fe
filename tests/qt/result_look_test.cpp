// How the results look and read on the desktop: text rows tinted by kind and
// hex bytes that differ marked, in a light and in a dark palette; files
// dropped from a file manager; the names and row texts screen readers get,
// and Tab reaching every control.
#include "pm/drop.h"
#include "pm/qt/rowtint.h"
#include "tests/qt/program_fixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;
using desktop::darkPalette;

// Text on a tint must stay readable (WCAG's level for normal text).
constexpr double kLeastContrast = 4.5;

using desktop::PaletteKept;

class ResultLook : public ProgramOnDesktop {
 protected:
  // Every text row's background by its kind: one tint per kind, three tints
  // that differ from one another and from the plain base, each readable.
  void expectRowsTintedByKind(const std::string& palette) {
    SCOPED_TRACE(palette);
    QTableView* v = listView();
    const QPalette& p = v->palette();
    std::map<QString, std::set<QRgb>> tints;  // by the first word a screen reader says
    for (int r = 0; r < rows(v); ++r) {
      const QModelIndex i = v->model()->index(r, 0);
      const QColor tint = i.data(Qt::BackgroundRole).value<QBrush>().color();
      tints[i.data(Qt::AccessibleTextRole).toString().section(u' ', 0, 0)].insert(tint.rgb());
      EXPECT_GE(pm::qt::contrastRatio(tint, p.color(QPalette::Text)), kLeastContrast) << row(v, r).toStdString();
    }
    ASSERT_EQ(tints.size(), 3u) << "deleted, inserted and equal rows";
    std::set<QRgb> all;
    for (const auto& [kind, colours] : tints) {
      EXPECT_EQ(colours.size(), 1u) << kind.toStdString();
      all.insert(*colours.begin());
    }
    EXPECT_EQ(all.size(), 3u);
    EXPECT_FALSE(all.count(p.color(QPalette::Base).rgb()));
    // A selected row shows the selection colour and a frame, whatever its tint
    // (a selection near the tint's hue would hardly show without the frame).
    const std::set<QRgb> selection = {p.color(QPalette::Active, QPalette::Highlight).rgb(),
                                      p.color(QPalette::Inactive, QPalette::Highlight).rgb()};
    // Looked at right of the widest row's text, once the column has grown to
    // hold it (on a busy machine the rows are measured a few events later).
    int widest = 0;
    for (int r = 0; r < rows(v); ++r) widest = std::max(widest, v->fontMetrics().horizontalAdvance(row(v, r)));
    const int x = widest + 12;
    for (int tries = 0; tries < 200 && v->columnWidth(0) < x + 4; ++tries) QTest::qWait(10);
    ASSERT_GE(v->columnWidth(0), x + 4);
    for (int r = 0; r < rows(v); ++r) {
      v->selectRow(r);
      const QImage image = v->viewport()->grab(v->visualRect(v->model()->index(r, 0))).toImage();
      EXPECT_EQ(image.pixelColor(x, 0).rgb(), p.color(QPalette::Text).rgb()) << r;
      EXPECT_TRUE(selection.count(image.pixelColor(x, image.height() / 2).rgb())) << r;
    }
    v->clearSelection();
  }
  // Pixels of a cell drawn in a colour; in its top or bottom quarter when
  // asked, where only the first or the second of two lines reaches.
  enum class Part { whole, top, bottom };
  int pixelsOf(QTableView* t, int r, int c, const QColor& colour, Part part = Part::whole) {
    const QImage image = t->viewport()->grab(t->visualRect(t->model()->index(r, c))).toImage();
    int n = 0;
    const int quarter = image.height() / 4;
    for (int y = part == Part::bottom ? image.height() - quarter : 0;
         y < (part == Part::top ? quarter : image.height()); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
  }
  // The differing bytes of hex row 0 (bytes 1 and 5) are marked in the four
  // byte columns, and nothing is marked in the offset column or in row 1,
  // which does not differ.
  void expectDifferingBytesMarked(const std::string& palette) {
    SCOPED_TRACE(palette);
    QTableView* t = table();
    const QColor tint = pm::qt::rowTintsFor(t->palette()).differingByte;
    EXPECT_GE(pm::qt::contrastRatio(tint, t->palette().color(QPalette::Text)), kLeastContrast);
    for (int c = 1; c <= 4; ++c) {
      EXPECT_EQ(t->model()->index(0, c).data(pm::qt::kDifferingBytesRole).toUInt(), 0x22u) << c;
      EXPECT_GT(pixelsOf(t, 0, c, tint), 0) << c;
      EXPECT_EQ(pixelsOf(t, 1, c, tint), 0) << c;
    }
    // The hex digits stand in two lines, high over low: both are marked.
    for (int c : {1, 3})
      for (Part part : {Part::top, Part::bottom}) EXPECT_GT(pixelsOf(t, 0, c, tint, part), 0) << c;
    EXPECT_EQ(t->model()->index(0, 0).data(pm::qt::kDifferingBytesRole).toUInt(), 0u);
    EXPECT_EQ(pixelsOf(t, 0, 0, tint), 0);
  }
};

TEST_F(ResultLook, TextRowsAreTintedByKindAndReadableInALightAndADarkPalette) {
  PaletteKept kept;
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("show all data", [&] { return mainReady(); }, [&] { choose("Options", "Show all data", "Ascii Options"); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the light palette", [&] { return rows(listView()) == 6 && item("File", "Compare")->isEnabled(); }, [&] {
    expectRowsTintedByKind("light");
    listView()->selectRow(1);
    desktop::screenshot(mainWindow(), "text-colours-light");
    QApplication::setPalette(darkPalette());
  });
  s.then("the dark palette", [&] { return listView()->palette().color(QPalette::Base) == QColor(30, 30, 30); },
         [&] {
           QTest::qWait(50);
           expectRowsTintedByKind("dark");
           listView()->selectRow(1);
           desktop::screenshot(mainWindow(), "text-colours-dark");
           choose("File", "Exit");
         });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

TEST_F(ResultLook, TheBytesThatDifferInAHexRowAreMarkedInBothSidesDigitsAndCharacters) {
  PaletteKept kept;
  std::string old = "0123456789abcdef" "0123456789abcdef" "0123";
  std::string changed = old;
  changed[1] = 'X';
  changed[5] = 'Y';
  write("old.bin", old);
  write("new.bin", changed);
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("show all data", [&] { return mainReady(); }, [&] { choose("Options", "Show all data", "Hex Options"); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the light palette", [&] { return rows(table()) == 3 && item("File", "Compare")->isEnabled(); }, [&] {
    expectDifferingBytesMarked("light");
    desktop::screenshot(mainWindow(), "hex-differing-bytes-light");
    // Selected, the row shows the selection, and the bytes stay marked.
    table()->selectRow(0);
    QApplication::processEvents();
    const QColor highlight = table()->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_GT(pixelsOf(table(), 0, 1, highlight), 0);
    desktop::screenshot(mainWindow(), "hex-differing-bytes-selected");
    table()->clearSelection();
    QApplication::setPalette(darkPalette());
  });
  s.then("the dark palette", [&] { return table()->palette().color(QPalette::Base) == QColor(30, 30, 30); }, [&] {
    QTest::qWait(50);
    expectDifferingBytesMarked("dark");
    desktop::screenshot(mainWindow(), "hex-differing-bytes-dark");
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.bin"), path("new.bin"), "h"}), 0);
}

// An aligned run of bytes inserted: the old side's missing bytes are hatched,
// so a gap reads as missing, not as blank and not as a byte; the positions
// neither side has stay blank. Compared with the plain hex view of the same
// files, where the same positions hold equal bytes.
TEST_F(ResultLook, AGapInTheAlignedHexViewIsHatchedUnlikeABlankOrAnEqualByte) {
  const std::string old = "0123456789abcdef" "0123456789abcdef";
  write("old.bin", old);
  write("new.bin", old.substr(0, 5) + "XYZ" + old.substr(5));
  // The band's pixels in the left and the right half of a cell: its first
  // bytes' positions, and those from the middle on.
  struct Parts {
    int left = 0, right = 0;
  };
  auto bandPixels = [&](int r, int c) {
    QTableView* t = table();
    const QColor band = pm::qt::rowTintsFor(t->palette()).band;
    const QImage image = t->viewport()->grab(t->visualRect(t->model()->index(r, c))).toImage();
    Parts parts;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).rgb() == band.rgb()) (x < image.width() / 2 ? parts.left : parts.right) += 1;
    return parts;
  };
  Parts gapDigits, gapCharacters, bytesShown, equalBytes;
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("align", [&] { return mainReady(); }, [&] { choose("Options", "Align Inserted Bytes", "Hex Options"); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("aligned", [&] { return rows(table()) == 1 && item("File", "Compare")->isEnabled(); }, [&] {
    QTest::qWait(50);
    EXPECT_EQ(table()->model()->index(0, 1).data(pm::qt::kGapBytesRole).toUInt(), 0x7u);
    EXPECT_EQ(table()->model()->index(0, 3).data(pm::qt::kGapBytesRole).toUInt(), 0u);
    gapDigits = bandPixels(0, 1);
    gapCharacters = bandPixels(0, 2);
    bytesShown = bandPixels(0, 3);
    desktop::screenshot(mainWindow(), "hex-aligned-gap");
    choose("Options", "Align Inserted Bytes", "Hex Options");
  });
  s.then("plain", [&] { return mainReady(); }, [&] { choose("File", "Refresh"); });
  s.then("refreshed", [&] { return mainReady() && rows(table()) == 0; }, [&] { choose("File", "Compare"); });
  s.then("compared plain", [&] { return rows(table()) == 3 && item("File", "Compare")->isEnabled(); }, [&] {
    QTest::qWait(50);
    equalBytes = bandPixels(0, 1);
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.bin"), path("new.bin"), "h"}), 0);
  // The hatch shows where the three bytes are missing, in the digits and in
  // the characters (a column as narrow as the gap); right of it the digits'
  // cell is blank. The bytes the new file has are drawn, not hatched.
  EXPECT_GT(gapDigits.left, 0);
  EXPECT_EQ(gapDigits.right, 0);
  EXPECT_GT(gapCharacters.left, 0);
  EXPECT_EQ(bytesShown.left + bytesShown.right, 0);
  // Equal bytes in the same positions are drawn as digits, with no hatch.
  EXPECT_LT(equalBytes.left, gapDigits.left / 4);
}

// A drag from a file manager, over a widget: entered, then dropped. True when
// the widget took the drop.
bool dragAndDrop(QWidget* on, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  const QPoint at = on->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(on, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(on, &drop);
  return drop.isAccepted();
}

TEST_F(ResultLook, FilesDroppedOnAFieldOrOnTheWindowFillTheNames) {
  const QUrl oldUrl = QUrl::fromLocalFile(QString::fromStdString(path("old.txt")));
  const QUrl newUrl = QUrl::fromLocalFile(QString::fromStdString(path("new.txt")));
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("drops", [&] { return mainReady(); }, [&] {
    EXPECT_TRUE(dragAndDrop(field(window().hwnd_newef), {oldUrl}));
    EXPECT_EQ(field(window().hwnd_newef)->text().toStdString(), path("old.txt"));
    EXPECT_EQ(std::string(program().names.sz_NewFileName_EF), path("old.txt"));
    // On the window (here the result list), two files fill both fields.
    EXPECT_TRUE(dragAndDrop(mainWindow(), {oldUrl, newUrl}));
    EXPECT_EQ(field(window().hwnd_oldef)->text().toStdString(), path("old.txt"));
    EXPECT_EQ(field(window().hwnd_newef)->text().toStdString(), path("new.txt"));
    // What is not a local file is not taken.
    EXPECT_FALSE(dragAndDrop(mainWindow(), {QUrl("https://example.org/a.txt")}));
    EXPECT_FALSE(dragAndDrop(field(window().hwnd_oldef), {QUrl("https://example.org/a.txt")}));
    EXPECT_EQ(field(window().hwnd_oldef)->text().toStdString(), path("old.txt"));
    choose("File", "Compare");
  });
  s.then("the dropped files compared", [&] { return rows(listView()) == 3 && item("File", "Compare")->isEnabled(); },
         [&] { choose("File", "Exit"); });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {}), 0);
}

TEST_F(ResultLook, ScreenReadersGetControlNamesAndRowTextsAndTabReachesEveryControl) {
  write("old.bin", "0123456789abcdef");
  write("new.bin", "0123456789abcdeF");
  // The name and the text of a row as a screen reader asks for them.
  auto readerName = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  auto readerRow = [](QTableView* v, int r, int c = 0) {
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(v)->tableInterface()->cellAt(r, c);
    return cell ? cell->text(QAccessible::Name) : QString();
  };
  // The widgets Tab visits from the old name field until it comes back.
  auto tabRound = [&] {
    std::vector<QWidget*> visited;
    mainWindow()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
    field(window().hwnd_oldef)->setFocus();
    QApplication::processEvents();
    for (int i = 0; i < 8 && QApplication::focusWidget(); ++i) {
      visited.push_back(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == visited.front()) break;
    }
    return visited;
  };
  auto reached = [](const std::vector<QWidget*>& visited, QWidget* w) {
    return std::find(visited.begin(), visited.end(), w) != visited.end();
  };
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare text", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("text results", [&] { return rows(listView()) == 3 && item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_EQ(readerName(field(window().hwnd_oldef)), "Old File");
    EXPECT_EQ(readerName(field(window().hwnd_newef)), "New File");
    EXPECT_EQ(readerName(listView()), "Text results");
    EXPECT_EQ(readerName(table()), "Hex results");
    // The numbers are those of the reports: "Ins(#0001) BETA" first.
    EXPECT_EQ(readerRow(listView(), 0), "Inserted line 1: BETA");
    EXPECT_EQ(readerRow(listView(), 1), "Deleted line 1: beta");
    EXPECT_EQ(readerRow(listView(), 2), "Inserted line 4: epsilon");
    const auto visited = tabRound();
    EXPECT_TRUE(reached(visited, field(window().hwnd_newef)));
    EXPECT_TRUE(reached(visited, listView()));
    EXPECT_FALSE(reached(visited, table())) << "the hex view, put aside as a square of a pixel, is passed by";
    EXPECT_EQ(QApplication::focusWidget(), field(window().hwnd_oldef)) << "Tab comes round to the first field";
    EXPECT_TRUE(pm::dropFiles(window().hwndmain, {path("old.bin"), path("new.bin")}));
    choose("Type", "Hex");
  });
  s.then("compare hex", [&] { return mainReady() && table()->isVisible(); }, [&] { choose("File", "Compare"); });
  s.then("hex results", [&] { return rows(table()) >= 1 && item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_EQ(readerRow(table(), 0), "Offset 000000 differs");
    const auto visited = tabRound();
    EXPECT_TRUE(reached(visited, table()));
    EXPECT_FALSE(reached(visited, listView()));
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

TEST_F(ResultLook, EveryControlOfTheDialogsHasANameForScreenReaders) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("tab width", [&] { return mainReady(); }, [&] { choose("Options", "Translate Tabs...", "Ascii Options"); });
  s.then("the spin button is named after its label", [&] { return dialog("Translate Tabs To Spaces"); }, [&] {
    QWidget* d = dialog("Translate Tabs To Spaces");
    auto* spin = d->findChild<QAbstractSpinBox*>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->accessibleName(), "Expand Tab To Spaces");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  s.then("checksum", [&] { return mainReady(); }, [&] { choose("Type", "Checksum"); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the checksum fields are named after their labels", [&] { return dialog("Checksum"); }, [&] {
    std::set<QString> names;
    for (auto* edit : dialog("Checksum")->findChildren<QLineEdit*>()) names.insert(edit->accessibleName());
    EXPECT_EQ(names, (std::set<QString>{"Old File", "New File", "Old SHA-256", "New SHA-256"}));
    QTest::keyClick(dialog("Checksum"), Qt::Key_Escape);
  });
  s.then("exit", [&] { return mainReady(); }, [&] { choose("File", "Exit"); });
  s.then("welcome at the end", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

}  // namespace
