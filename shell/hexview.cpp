// The hex result view: a container in details view, five columns of two-line
// cells, filled block by block on the hex comparison's requests.
#include "shell/hexview.h"

#include "engine/hexcompare.h"
#include "engine/runcontrol.h"
#include "shell/mainwindow.h"

#include <cstddef>
#include <cstring>
#include <vector>

CNRINFO cnrinfo;
PFIELDINFO pFieldInfo = nullptr;
PFIELDINFO pFieldInfoHead = nullptr;
FIELDINFOINSERT FieldInsertInfo;
RECORDINSERT recordInsert;

namespace {

char szContainTitle[] = "Hex Compare";
char szColumn1[] = "Offset\n (HEX)";
char szColumn2[] = "Old File\n0123456789ABCDEF";
char szColumn3[] = "Old\nData";
char szColumn4[] = "New File\n0123456789ABCDEF";
char szColumn5[] = "New\nData";
char szFont[] = "12.System Monospaced";

void fill_column(PFIELDINFO field, char* title, std::size_t offset) {
  field->cb = 32;
  field->flData = CFA_LEFT | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_STRING | CFA_FIREADONLY;
  field->flTitle = CFA_CENTER;
  field->pTitleData = title;
  field->offStruct = static_cast<ULONG>(offset);
  field->pUserData = nullptr;
  field->cxWidth = 0;
}

// Releases the records of one listed block; none of them may be shown.
void release_block(HEXRECORD* first) {
  std::vector<MINIRECORDCORE*> records;
  for (MINIRECORDCORE* r = &first->core; r; r = r->preccNextRecord) records.push_back(r);
  WinSendMsg(hwnd_container, CM_FREERECORD, MPFROMP(records.data()), MPFROMLONG(static_cast<ULONG>(records.size())));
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
  fill_column(pFieldInfo, szColumn1, offsetof(HEXRECORD, pszOffset));

  cnrinfo.pFieldInfoLast = pFieldInfo;
  cnrinfo.xVertSplitbar = 16;
  WinSendMsg(hwnd_container, CM_SETCNRINFO, MPFROMP(&cnrinfo), MPFROMLONG(0x0110));

  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn2, offsetof(HEXRECORD, pszOldHex));
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn3, offsetof(HEXRECORD, pszOldData));
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn4, offsetof(HEXRECORD, pszNewHex));
  pFieldInfo = pFieldInfo->pNextFieldInfo;
  fill_column(pFieldInfo, szColumn5, offsetof(HEXRECORD, pszNewData));

  std::memset(&FieldInsertInfo, 0, sizeof FieldInsertInfo);
  FieldInsertInfo.cb = 16;
  FieldInsertInfo.pFieldInfoOrder = cma_order<FIELDINFO>(CMA_END);
  FieldInsertInfo.fInvalidateFieldInfo = 1;
  FieldInsertInfo.cFieldInfoInsert = 5;
  WinSendMsg(hwnd_container, CM_INSERTDETAILFIELDINFO, MPFROMP(pFieldInfoHead), MPFROMP(&FieldInsertInfo));
}

void hex_alloc_records() {
  if (trecord) return;
  // After a stop the worker takes no more blocks: one allocated now would belong to nobody.
  if (stop_requested) return;
  auto* block = static_cast<HEXRECORD*>(
      PVOIDFROMMR(WinSendMsg(hwnd_container, CM_ALLOCRECORD, MPFROMLONG(extrabytes), MPFROMLONG(linesdone))));
  if (block) {
    trecord = block;
    return;
  }
  allocfailed = 1;
  WinMessageBox(HWND_DESKTOP, hwndmain, szHexNoMemory, szHexNoMemoryTitle, 0, MB_OK | MB_ICONEXCLAMATION);
}

void hex_insert_records() {
  std::memset(&recordInsert, 0, sizeof recordInsert);
  recordInsert.cb = 24;
  recordInsert.pRecordOrder = cma_order<MINIRECORDCORE>(CMA_END);
  recordInsert.pRecordParent = nullptr;
  recordInsert.fInvalidateRecord = 1;
  recordInsert.zOrder = CMA_TOP;
  recordInsert.cRecordsInsert = linesdone;
  HEXRECORD* first = trecord;
  WinSendMsg(hwnd_container, CM_INSERTRECORD, MPFROMP(first ? &first->core : nullptr), MPFROMP(&recordInsert));
  winwait = 0;
}

void reset_hex() {
  // The records go with the container window; only a live view is asked to release them.
  const bool viewAlive = WinIsWindow(0, hwnd_container);
  while (ptrprecordFirst) {
    WinSendMsg(hwnd_container, CM_REMOVERECORD, MPFROMP(ptrprecordFirst->pFirstRecord),
               MPFROM2SHORT(0, CMA_INVALIDATE));
    if (viewAlive) release_block(ptrprecordFirst->pFirstRecord);
    ptrprecord = ptrprecordFirst->pNext;
    delete ptrprecordFirst;
    ptrprecordFirst = ptrprecord;
  }
  release_display_buffers();
}
