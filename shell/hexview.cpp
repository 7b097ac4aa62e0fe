// The hex result view: a container in details view, five columns of two-line
// cells, showing the rows of the hex results.
#include "shell/hexview.h"

#include "shell/mainwindow.h"
#include "shell/runcontrol.h"

#include <cstddef>
#include <cstring>

CNRINFO cnrinfo;
PFIELDINFO pFieldInfo = nullptr;
PFIELDINFO pFieldInfoHead = nullptr;
FIELDINFOINSERT FieldInsertInfo;

namespace {

char szContainTitle[] = "Hex Compare";
char szColumn1[] = "Offset\n (HEX)";
char szColumn2[] = "Old File\n0123456789ABCDEF";
char szColumn3[] = "Old\nData";
char szColumn4[] = "New File\n0123456789ABCDEF";
char szColumn5[] = "New\nData";
char szFont[] = "12.System Monospaced";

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

void define_container() {
  std::memset(&cnrinfo, 0, sizeof cnrinfo);
  cnrinfo.cb = 92;
  cnrinfo.flWindowAttr = CV_DETAIL | CA_CONTAINERTITLE | CA_TITLESEPARATOR | CA_DETAILSVIEWTITLES;
  cnrinfo.pszCnrTitle = szContainTitle;
  WinSendMsg(hwnd_container, CM_SETCNRINFO, MPFROMP(&cnrinfo), MPFROMLONG(0x0005));

  WinSetPresParam(hwnd_container, PP_FONTNAMESIZE, sizeof szFont, szFont);

  pFieldInfo = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(hwnd_container, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(5), 0)));
  pFieldInfoHead = pFieldInfo;
  if (!pFieldInfo) return;
  fill_column(pFieldInfo, szColumn1, 0);

  cnrinfo.pFieldInfoLast = pFieldInfo;
  cnrinfo.xVertSplitbar = 16;
  WinSendMsg(hwnd_container, CM_SETCNRINFO, MPFROMP(&cnrinfo), MPFROMLONG(0x0110));

  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn2, 1);
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn3, 2);
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn4, 3);
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn5, 4);

  std::memset(&FieldInsertInfo, 0, sizeof FieldInsertInfo);
  FieldInsertInfo.cb = 16;
  FieldInsertInfo.pFieldInfoOrder = cma_order<FIELDINFO>(CMA_END);
  FieldInsertInfo.fInvalidateFieldInfo = 1;
  FieldInsertInfo.cFieldInfoInsert = 5;
  WinSendMsg(hwnd_container, CM_INSERTDETAILFIELDINFO, MPFROMP(pFieldInfoHead), MPFROMP(&FieldInsertInfo));
}

void reset_hex() {
  results().hex.clear();
  WinSendMsg(hwnd_container, CM_ROWSCHANGED, MPFROMLONG(1), 0);
}
