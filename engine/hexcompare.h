// Hex comparison: rows of 16 bytes, the container records that show them, the
// list of allocated record blocks, and the hand-shake with the user-interface thread.
#pragma once

#include "pm/container.h"
#include "pm/pm.h"

#include <atomic>
#include <cstddef>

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

// The size the comparison writes into a record's cb.
constexpr ULONG kHexRecordCb = 28;
// The bytes behind the mini record: the five string pointers.
constexpr ULONG kHexExtraBytes = sizeof(HEXRECORD) - sizeof(MINIRECORDCORE);

// The block list: head, and tail while a run builds it. Refresh empties it.
extern HEXBLOCK* ptrprecordFirst;
extern HEXBLOCK* ptrprecord;

// Hand-shake with the user-interface thread.
extern std::atomic<ULONG> extrabytes;
extern std::atomic<HEXRECORD*> trecord;
extern std::atomic<ULONG> linesdone;
extern std::atomic<ULONG> winwait;
// Set by the user-interface thread instead of trecord when the requested
// block cannot be allocated; the run then ends with the rows it has shown.
extern std::atomic<ULONG> allocfailed;

// The worker's thread body: compares the loaded images row by row, has the
// reported rows shown block by block, clears ThreadID and posts UM_HEX_DONE last.
void hexcompare(ULONG);

// Releases the display buffers of every hex run since the last call. Only
// once nothing points into them any more: no record in the view, no block
// in the list, no run going on.
void release_display_buffers();
