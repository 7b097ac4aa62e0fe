// The result views of the real program as a person sees them: hex columns
// wide enough for what they show, every type switch drawn in full, and
// reports of very long lines shown without stopping the window.
#include "pm/qt/mirror.h"
#include "tests/qt/program_fixture.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;

// The widest line of a text of one or more lines, in a font.
int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

class ProgramViews : public ProgramOnDesktop {
 protected:
  // Every line of the column's title and of the rows given fits the column.
  void expectColumnFits(int column, std::initializer_list<int> rowsShown) {
    QTableView* t = table();
    QHeaderView* header = t->horizontalHeader();
    QString title = t->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_LT(widestLine(header->fontMetrics(), title), header->sectionSize(column))
        << "title of column " << column << ": " << title.toStdString();
    for (int r : rowsShown) {
      QString text = row(t, r, column);
      EXPECT_LT(widestLine(t->fontMetrics(), text), header->sectionSize(column))
          << "row " << r << " of column " << column << ": " << text.toStdString();
    }
  }
  void expectEveryColumnFits(std::initializer_list<int> rowsShown) {
    for (int c = 0; c < table()->model()->columnCount(); ++c) expectColumnFits(c, rowsShown);
  }
  // The result area on the screen is what the widgets draw: nothing is left
  // unpainted or stale.
  void expectResultAreaDrawn(const std::string& after) {
    QWidget* client = mainWindow()->centralWidget();
    QRect area(0, 90, client->width(), client->height() - 90);
    QImage drawn = client->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QPoint origin = client->mapToGlobal(area.topLeft());
    QImage onScreen = QApplication::primaryScreen()
                          ->grabWindow(0, origin.x(), origin.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen, drawn) << "the result area on the screen after " << after;
  }
};

TEST_F(ProgramViews, HexColumnsFitTheirTitlesAndTheWidestOffsetAsRowsArriveInAnyFont) {
  // Two differing rows, the second past 16 MiB: its offset has seven digits,
  // as has that of the row at the end of the files.
  std::string old(16 * 1024 * 1024 + 32, '\0');
  std::string changed = old;
  changed[1] = 'x';
  changed[0x1000012] = 'y';
  write("old.bin", old);
  write("new.bin", changed);
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("the empty hex table shows its titles whole", [&] { return mainReady() && table() && table()->isVisible(); },
         [&] {
           EXPECT_EQ(rows(table()), 0);
           expectEveryColumnFits({});
           desktop::screenshot(mainWindow(), "hex-empty-titles");
           choose("Options", "Hex Refresh Rate", "Hex Options");
         });
  s.then("a refresh rate of one row", [&] { return dialog("Hex Display Refresh Rate"); }, [&] {
    auto* spin = dialog("Hex Display Refresh Rate")->findChild<QSpinBox*>();
    spin->selectAll();
    QTest::keyClicks(spin, "1");
    QTest::keyClick(spin, Qt::Key_Return);
  });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the rows shown one by one", [&] { return rows(table()) == 3 && item("File", "Compare")->isEnabled(); },
         [&] {
           EXPECT_EQ(program().settings.hexdisp_cnt, 1);
           EXPECT_EQ(row(table(), 1, 0), "1000010\n");
           EXPECT_EQ(row(table(), 2, 0), "1000020\n");  // the end of both files
           expectEveryColumnFits({0, 1, 2});
           desktop::screenshot(mainWindow(), "hex-seven-digit-offsets");
           choose("Options", "Fonts...");
         });
  s.then("a larger font", [&] { return desktop::topLevel<QFontDialog>(); }, [&] {
    auto* d = desktop::topLevel<QFontDialog>();
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(20);
    d->setCurrentFont(f);
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  s.then("the columns widen with the font",
         [&] { return !desktop::topLevel<QFontDialog>() && QFontInfo(table()->font()).pointSize() == 20; }, [&] {
           QTest::qWait(50);
           expectEveryColumnFits({0, 1, 2});
           desktop::screenshot(mainWindow(), "hex-larger-font");
           choose("File", "Exit");
         });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.bin"), path("new.bin"), "h"}), 0);
}

TEST_F(ProgramViews, EveryTypeSwitchLeavesTheWindowDrawnInFull) {
  const std::vector<QString> types = {"Hex", "Checksum", "Ascii Text", "Checksum", "Hex", "Ascii Text"};
  size_t next = 0;
  auto settled = [&] {
    QTest::qWait(100);
    return mainReady() && !QApplication::activePopupWidget();
  };
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the text results", [&] { return rows(listView()) == 3 && item("File", "Compare")->isEnabled(); },
         [&] { choose("Type", types[next]); });
  for (size_t i = 0; i < types.size(); ++i) {
    s.then("after the switch to " + types[i].toStdString(), settled, [&, i] {
      expectResultAreaDrawn(types[i].toStdString());
      // The views stand where the program put them.
      for (HWND view : {window().hwnd_lb, window().hwnd_container})
        EXPECT_EQ(widget(view)->geometry(), pm::qt::childRect(*pm::window(view), widget(window().hwndCl)->height()));
      if (types[i] == "Checksum") desktop::screenshot(mainWindow(), "type-switch-to-checksum");
      if (++next < types.size())
        choose("Type", types[next]);
      else
        choose("File", "Exit");
    });
  }
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

TEST_F(ProgramViews, TenMegabyteLinesShowAScreenfulAndTheWindowStillAnswers) {
  constexpr size_t kLine = 10 * 1024 * 1024;
  write("long-old.txt", std::string(kLine, 'a') + "\n");
  write("long-new.txt", std::string(kLine, 'b') + "\n");
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  // A long row is read on a later turn of the event loop than it was first asked for.
  auto shown = [&] {
    return rows(listView()) == 2 && !row(listView(), 0).isEmpty() && !row(listView(), 1).isEmpty();
  };
  s.then("both lines reported", [&] { return shown() && item("File", "Compare")->isEnabled(); }, [&] {
    for (int r = 0; r < 2; ++r) {
      QString shown = row(listView(), r);
      // A screenful at most: the screen is 1280 pixels wide.
      EXPECT_LE(shown.size(), 1281);
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << r;
      // The whole report stays in the list box, for copying and printing.
      EXPECT_GT(LONGFROMMR(WinSendMsg(window().hwnd_lb, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(r), 0)),
                static_cast<LONG>(kLine));
    }
    desktop::screenshot(mainWindow(), "text-ten-megabyte-lines");
    // Where a shown row ends.
    listView()->horizontalScrollBar()->setValue(listView()->horizontalScrollBar()->maximum());
    desktop::screenshot(mainWindow(), "text-ten-megabyte-lines-end");
    mainWindow()->close();
  });
  s.then("closing asks the welcome box", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("long-old.txt"), path("long-new.txt")}), 0);
}

}  // namespace
