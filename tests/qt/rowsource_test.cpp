// Rows kept outside the controls, shown by the list view and the table: five
// million rows cost a handful of row reads, the end of the rows can be
// scrolled to, and the view follows the source as it grows or is replaced.
#include "pm/controls.h"
#include "pm/qt/qtdriver.h"
#include "pm/rowsource.h"
#include "tests/qt/scenario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr size_t kRows = 5'000'000;
// Far more than a screenful of rows, far fewer than the rows there are.
constexpr size_t kFewReads = 5'000;
// A sanity bound only; the cost is measured by the reads.
constexpr qint64 kGenerousMs = 3'000;

// Rows that are formatted when read, and counted.
class CountingRows : public pm::RowSource {
 public:
  explicit CountingRows(size_t rows) : rows_(rows) {}
  size_t rowCount() const override { return rows_; }
  std::string rowText(size_t row, size_t column) const override {
    ++reads;
    return (column == 0 ? "row " : "cell ") + std::to_string(row) + (column ? "." + std::to_string(column) : "");
  }
  void resize(size_t rows) { rows_ = rows; }
  mutable size_t reads = 0;

 private:
  size_t rows_;
};

MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class RowSourceViews : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, WC_FRAME, plain_proc, 0, 0);
    WinRegisterClass(0, "Client", plain_proc, 0, 0);
    driver_ = std::make_unique<pm::qt::Installed>();
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Rows", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr, nullptr);
    client_ = WinCreateWindow(frame_, "Client", "", WS_VISIBLE, 0, 0, 0, 0, frame_, HWND_TOP, FID_CLIENT, nullptr,
                              nullptr);
    WinSetWindowPos(frame_, HWND_TOP, 10, 10, 640, 480, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  }
  void TearDown() override {
    pm::resetForTests();
    driver_.reset();
  }

  QWidget* widget(HWND hwnd) { return driver_->driver().widgetOf(hwnd); }
  template <typename Done>
  bool runUntil(Done done, int ms = 10'000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pm::pumpPending();
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  // Sends a message and lets the view catch up; the milliseconds taken.
  qint64 sendAndShow(HWND hwnd, ULONG msg, MPARAM mp1, QTableView* view, int rows) {
    QElapsedTimer timer;
    timer.start();
    WinSendMsg(hwnd, msg, mp1, 0);
    EXPECT_TRUE(runUntil([&] { return view->model()->rowCount() == rows; }));
    QApplication::processEvents();
    return timer.elapsed();
  }
  // Goes to the last row as a person would: a click on the first, then Ctrl+End.
  void scrollToEnd(QTableView* view) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell(view, 0)).center());
    QTest::keyClick(view->viewport(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
  }
  // The row drawn at the bottom of the view.
  int bottomRow(QTableView* view) { return view->rowAt(view->viewport()->height() - 2); }
  QModelIndex cell(QTableView* view, int row, int column = 0) { return view->model()->index(row, column); }
  QString text(QTableView* view, int row, int column = 0) { return cell(view, row, column).data().toString(); }

  std::unique_ptr<pm::qt::Installed> driver_;
  HWND frame_ = 0;
  HWND client_ = 0;
};

TEST_F(RowSourceViews, ListBoxShowsFiveMillionSourceRowsThenItsItemsReadingOnlyWhatIsShown) {
  HWND lb = WinCreateWindow(client_, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 1, 1, 600, 400, client_, HWND_TOP,
                            107, nullptr, nullptr);
  auto* view = qobject_cast<QTableView*>(widget(lb));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(runUntil([&] { return view->isVisible(); }));
  CountingRows rows(kRows);

  EXPECT_LT(sendAndShow(lb, LM_SETROWSOURCE, MPFROMP(&rows), view, kRows), kGenerousMs);
  EXPECT_LT(rows.reads, kFewReads);
  EXPECT_EQ(text(view, 0), "row 0");

  scrollToEnd(view);
  EXPECT_EQ(bottomRow(view), static_cast<int>(kRows - 1));
  EXPECT_EQ(text(view, kRows - 1), "row 4999999");
  desktop::screenshot(widget(frame_), "rowsource-listbox-end");

  // Grown: the new rows follow without reading the others.
  rows.reads = 0;
  rows.resize(kRows + 1000);
  EXPECT_LT(sendAndShow(lb, LM_ROWSCHANGED, MPFROMLONG(0), view, kRows + 1000), kGenerousMs);
  EXPECT_LT(rows.reads, kFewReads);
  // Replaced by fewer rows.
  rows.resize(10);
  sendAndShow(lb, LM_ROWSCHANGED, MPFROMLONG(1), view, 10);
  EXPECT_EQ(text(view, 9), "row 9");

  // Items come after the source's rows, and stay after them as the source grows.
  WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP("an item of its own"));
  ASSERT_TRUE(runUntil([&] { return view->model()->rowCount() == 11; }));
  EXPECT_EQ(text(view, 10), "an item of its own");
  rows.resize(20);
  sendAndShow(lb, LM_ROWSCHANGED, MPFROMLONG(0), view, 21);
  EXPECT_EQ(text(view, 19), "row 19");
  EXPECT_EQ(text(view, 20), "an item of its own");

  WinSendMsg(lb, LM_SETROWSOURCE, 0, 0);
  ASSERT_TRUE(runUntil([&] { return view->model()->rowCount() == 1; }));
  EXPECT_EQ(text(view, 0), "an item of its own");
}

TEST_F(RowSourceViews, ContainerShowsFiveMillionSourceRowsAfterItsRecordsReadingOnlyWhatIsShown) {
  HWND cnr = WinCreateWindow(client_, WC_CONTAINER, "", WS_VISIBLE | CCS_READONLY | CCS_MINIRECORDCORE, 1, 1, 600,
                             400, client_, HWND_TOP, 120, nullptr, nullptr);
  CNRINFO info{};
  info.cb = sizeof info;
  info.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
  auto* first = static_cast<FIELDINFO*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), 0)));
  ASSERT_NE(first, nullptr);
  char offsetTitle[] = "Offset";
  char dataTitle[] = "Data";
  first->flData = CFA_STRING;
  first->pTitleData = offsetTitle;
  first->pNextFieldInfo->flData = CFA_STRING;
  first->pNextFieldInfo->pTitleData = dataTitle;
  FIELDINFOINSERT order{sizeof(FIELDINFOINSERT), cma_order<FIELDINFO>(CMA_END), 1, 2};
  WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&order));
  auto* table = widget(cnr)->findChild<QTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(runUntil([&] { return table->isVisible() && table->model()->columnCount() == 2; }));
  CountingRows rows(kRows);

  EXPECT_LT(sendAndShow(cnr, CM_SETROWSOURCE, MPFROMP(&rows), table, kRows), kGenerousMs);
  EXPECT_LT(rows.reads, kFewReads);
  EXPECT_EQ(text(table, 0, 0), "row 0");
  EXPECT_EQ(text(table, 0, 1), "cell 0.1");

  scrollToEnd(table);
  EXPECT_EQ(bottomRow(table), static_cast<int>(kRows - 1));
  EXPECT_EQ(text(table, kRows - 1, 1), "cell 4999999.1");
  desktop::screenshot(widget(frame_), "rowsource-container-end");

  rows.reads = 0;
  rows.resize(kRows + 1000);
  EXPECT_LT(sendAndShow(cnr, CM_ROWSCHANGED, MPFROMLONG(0), table, kRows + 1000), kGenerousMs);
  EXPECT_LT(rows.reads, kFewReads);
  rows.resize(3);
  sendAndShow(cnr, CM_ROWSCHANGED, MPFROMLONG(1), table, 3);
  EXPECT_EQ(text(table, 2, 0), "row 2");
}

}  // namespace
