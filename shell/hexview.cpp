// The hex result view: a container in details view, five columns of two-line
// cells, showing the rows of the hex results.
#include "shell/hexview.h"

#include "shell/mainwindow_state.h"
#include "shell/results.h"

#include <cstddef>
#include <cstring>

namespace {

char szContainTitle[] = "Hex Compare";
char szColumn1[] = "Offset\n (HEX)";
char szColumn2[] = "Old File\n0123456789ABCDEF";
char szColumn3[] = "Old\nData";
char szColumn4[] = "New File\n0123456789ABCDEF";
char szColumn5[] = "New\nData";
char szFont[] = "12.System Monospaced";

// The link pNextFieldInfo is left alone, since define_container follows it to the next column
// after filling one. A zero cxWidth lets the container size the column to its contents.
void fill_column(PFIELDINFO field, char* title, std::size_t column) {
  field->cb = 32;
  field->flData = CFA_LEFT | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_STRING | CFA_FIREADONLY;
  field->flTitle = CFA_CENTER;
  field->pTitleData = title;
  // The rows come from the result store, a cell per column from the left;
  // no record holds them.
  field->offStruct = static_cast<ULONG>(column);
  field->pUserData = nullptr;
  field->cxWidth = 0;
}

}  // namespace

void define_container(MainWindow& w) {
  std::memset(&w.cnrinfo, 0, sizeof w.cnrinfo);
  w.cnrinfo.cb = 92;
  w.cnrinfo.flWindowAttr = CV_DETAIL | CA_CONTAINERTITLE | CA_TITLESEPARATOR | CA_DETAILSVIEWTITLES;
  w.cnrinfo.pszCnrTitle = szContainTitle;
  WinSendMsg(w.hwnd_container, CM_SETCNRINFO, MPFROMP(&w.cnrinfo), MPFROMLONG(0x0005));

  WinSetPresParam(w.hwnd_container, PP_FONTNAMESIZE, sizeof szFont, szFont);

  w.pFieldInfo = static_cast<PFIELDINFO>(
      PVOIDFROMMR(WinSendMsg(w.hwnd_container, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(5), 0)));
  // Filling moves pFieldInfo along the list, so the head is kept for the insert at the end.
  w.pFieldInfoHead = w.pFieldInfo;
  // Without column records the container keeps its title and font but gets no columns.
  if (!w.pFieldInfo) return;
  fill_column(w.pFieldInfo, szColumn1, 0);

  // The earlier settings are still in cnrinfo. Naming the first column as the last of the left
  // pane puts Offset left of the split bar and the other four right of it.
  w.cnrinfo.pFieldInfoLast = w.pFieldInfo;
  w.cnrinfo.xVertSplitbar = 16;
  WinSendMsg(w.hwnd_container, CM_SETCNRINFO, MPFROMP(&w.cnrinfo), MPFROMLONG(0x0110));

  w.pFieldInfo = w.pFieldInfo->pNextFieldInfo;
  fill_column(w.pFieldInfo, szColumn2, 1);
  w.pFieldInfo = w.pFieldInfo->pNextFieldInfo;
  fill_column(w.pFieldInfo, szColumn3, 2);
  w.pFieldInfo = w.pFieldInfo->pNextFieldInfo;
  fill_column(w.pFieldInfo, szColumn4, 3);
  w.pFieldInfo = w.pFieldInfo->pNextFieldInfo;
  fill_column(w.pFieldInfo, szColumn5, 4);

  std::memset(&w.FieldInsertInfo, 0, sizeof w.FieldInsertInfo);
  w.FieldInsertInfo.cb = 16;
  w.FieldInsertInfo.pFieldInfoOrder = cma_order<FIELDINFO>(CMA_END);
  w.FieldInsertInfo.fInvalidateFieldInfo = 1;
  // Must equal the count asked of CM_ALLOCDETAILFIELDINFO, as the insert takes that many linked
  // records from the head.
  w.FieldInsertInfo.cFieldInfoInsert = 5;
  WinSendMsg(w.hwnd_container, CM_INSERTDETAILFIELDINFO, MPFROMP(w.pFieldInfoHead), MPFROMP(&w.FieldInsertInfo));
}

void reset_hex(const MainWindow& w, Results& results) {
  // Both stores are emptied before the message, so rows read in answer to it are already gone,
  // plain or aligned.
  results.hex.clear();
  results.aligned.clear();
  WinSendMsg(w.hwnd_container, CM_ROWSCHANGED, MPFROMLONG(1), 0);
}
