// Hex comparison: rows of 16 bytes, the container records that show them, the
// list of allocated record blocks, and the hand-shake with the user-interface thread.
#pragma once

#include "pm/container.h"
#include "pm/pm.h"

#include <atomic>

// One reported row: the container's mini record and the row's five strings.
struct HEXRECORD {
  MINIRECORDCORE core;
  PSZ pszOffset;
  PSZ pszOldHex;
  PSZ pszOldData;
  PSZ pszNewHex;
  PSZ pszNewData;
};

// One allocated block of records.
struct HEXBLOCK {
  HEXRECORD* pFirstRecord;
  HEXBLOCK* pNext;
};

extern HEXBLOCK* ptrprecordFirst;
extern HEXBLOCK* ptrprecord;

// Hand-shake with the user-interface thread.
extern std::atomic<ULONG> extrabytes;
extern std::atomic<HEXRECORD*> trecord;
extern std::atomic<ULONG> linesdone;
extern std::atomic<ULONG> winwait;

// The worker's thread body.
void hexcompare(ULONG);
