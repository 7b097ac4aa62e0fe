// The container control as the program sees it: its records, its messages and
// their flags. Records and columns are allocated by the container and stay
// its property until it releases them.
#pragma once

#include "pm/pm.h"

// Container styles. CCS_EXTENDSEL: any set of rows can be selected.
constexpr ULONG CCS_EXTENDSEL = 0x0001;
constexpr ULONG CCS_READONLY = 0x0020;
constexpr ULONG CCS_MINIRECORDCORE = 0x0040;

// Messages, with their parameters and answers.
// (count, 0) -> the first of a chain of count zeroed FIELDINFO, linked by pNextFieldInfo.
constexpr ULONG CM_ALLOCDETAILFIELDINFO = 0x0330;
// (extra bytes per record, count) -> the first of a chain of count zeroed
// records, linked by preccNextRecord, the last link null; null when the
// records cannot be allocated.
constexpr ULONG CM_ALLOCRECORD = 0x0331;
// (array of records, count) -> TRUE when all were released; FALSE, and none
// released, when one is shown or not the container's.
constexpr ULONG CM_FREERECORD = 0x0335;
// (first FIELDINFO, FIELDINFOINSERT*) -> the number of columns; 0 on error.
constexpr ULONG CM_INSERTDETAILFIELDINFO = 0x0338;
// (first record, RECORDINSERT*): shows the first cRecordsInsert records of
// the chain -> the number of records shown; 0 on error (nothing shown).
constexpr ULONG CM_INSERTRECORD = 0x0339;
// (array of records, MPFROM2SHORT(count, CMA_FREE | CMA_INVALIDATE)): count 0
// takes every record out of the view (the array is not read) -> the number
// still shown; -1 when a record in the array is not shown.
constexpr ULONG CM_REMOVERECORD = 0x0346;
// (CNRINFO*, CMA_* flag word naming the fields to take over) -> TRUE.
constexpr ULONG CM_SETCNRINFO = 0x0349;

// The layer's own: rows kept outside the container (a pm::RowSource*, null:
// none), shown after its records, one cell per column from left to right.
// CM_ROWSCHANGED: the source's rows grew (mp1 0) or were replaced (mp1 1).
constexpr ULONG CM_SETROWSOURCE = 0x0360;
constexpr ULONG CM_ROWSCHANGED = 0x0361;

// The layer's own row selection, as the list box's LM_SELECTITEM,
// LM_SELECTRANGE, LM_QUERYSELECTION, LM_QUERYCURSOR, LM_SETCURSOR and LM_CENTERCURSOR (pm.h),
// over the rows shown (records, then the row source's rows).
constexpr ULONG CM_SELECTROW = 0x0362;
constexpr ULONG CM_SELECTRANGE = 0x0363;
constexpr ULONG CM_QUERYSELECTION = 0x0364;
constexpr ULONG CM_QUERYCURSOR = 0x0365;
constexpr ULONG CM_SETCURSOR = 0x0366;
constexpr ULONG CM_CENTERCURSOR = 0x0367;
// CM_SETCNRINFO: which fields of the CNRINFO the container takes over.
constexpr ULONG CMA_PSORTRECORD = 0x0001;
constexpr ULONG CMA_PFIELDINFOLAST = 0x0002;
constexpr ULONG CMA_CNRTITLE = 0x0004;
constexpr ULONG CMA_PFIELDINFOOBJECT = 0x0008;
constexpr ULONG CMA_FLWINDOWATTR = 0x0010;
constexpr ULONG CMA_PTLORIGIN = 0x0020;
constexpr ULONG CMA_DELTA = 0x0040;
constexpr ULONG CMA_SLBITMAPORICON = 0x0080;
constexpr ULONG CMA_XVERTSPLITBAR = 0x0100;

// Where records and columns go (RECORDINSERT, FIELDINFOINSERT).
constexpr ULONG CMA_TOP = 0x0001;
constexpr ULONG CMA_FIRST = 0x0010;
constexpr ULONG CMA_END = 0x0040;
// CM_REMOVERECORD flags (high half of the second parameter).
constexpr USHORT CMA_FREE = 0x0001;
constexpr USHORT CMA_INVALIDATE = 0x0002;

// View attributes (flWindowAttr).
constexpr ULONG CV_TEXT = 0x0001;
constexpr ULONG CV_NAME = 0x0002;
constexpr ULONG CV_ICON = 0x0004;
constexpr ULONG CV_DETAIL = 0x0008;
constexpr ULONG CA_CONTAINERTITLE = 0x0200;
constexpr ULONG CA_TITLESEPARATOR = 0x0400;
constexpr ULONG CA_DETAILSVIEWTITLES = 0x8000;

// Column attributes (flData, flTitle).
constexpr ULONG CFA_LEFT = 0x0001;
constexpr ULONG CFA_RIGHT = 0x0002;
constexpr ULONG CFA_CENTER = 0x0004;
constexpr ULONG CFA_SEPARATOR = 0x0200;
constexpr ULONG CFA_HORZSEPARATOR = 0x0400;
constexpr ULONG CFA_STRING = 0x0800;
constexpr ULONG CFA_FIREADONLY = 0x8000;

// A mini record; the program's own data follow it directly.
struct MINIRECORDCORE {
  ULONG cb;
  ULONG flRecordAttr;
  POINTL ptlIcon;
  MINIRECORDCORE* preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
};
using PMINIRECORDCORE = MINIRECORDCORE*;

// One column of the details view. offStruct is the offset, from the start of
// a record, of the data this column shows (for CFA_STRING a PSZ).
struct FIELDINFO {
  ULONG cb;
  ULONG flData;
  ULONG flTitle;
  PVOID pTitleData;
  ULONG offStruct;
  PVOID pUserData;
  FIELDINFO* pNextFieldInfo;
  ULONG cxWidth;
};
using PFIELDINFO = FIELDINFO*;

struct FIELDINFOINSERT {
  ULONG cb;
  PFIELDINFO pFieldInfoOrder;  // CMA_FIRST, CMA_END or the column to follow
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
};

struct RECORDINSERT {
  ULONG cb;
  PMINIRECORDCORE pRecordOrder;  // CMA_FIRST, CMA_END or the record to follow
  PMINIRECORDCORE pRecordParent;
  ULONG fInvalidateRecord;
  ULONG zOrder;
  ULONG cRecordsInsert;
};

struct CNRINFO {
  ULONG cb;
  PVOID pSortRecord;
  PFIELDINFO pFieldInfoLast;
  PFIELDINFO pFieldInfoObject;
  PSZ pszCnrTitle;
  ULONG flWindowAttr;
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords;
  SIZEL slBitmapOrIcon;
  SIZEL slTreeBitmapOrIcon;
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
  LONG cyLineSpacing;
  LONG cxTreeIndent;
  LONG cxTreeLine;
  ULONG cFields;
  LONG xVertSplitbar;
};

// The order codes travel in pointer fields.
template <typename T>
T* cma_order(ULONG code) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(code));
}
