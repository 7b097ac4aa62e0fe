// The hex result view: the container's details view with its five columns, the
// two requests of the hex comparison served on the user-interface thread, and
// Refresh for the Hex type.
#pragma once

#include "pm/container.h"
#include "pm/pm.h"

extern CNRINFO cnrinfo;
extern PFIELDINFO pFieldInfo;
extern PFIELDINFO pFieldInfoHead;
extern FIELDINFOINSERT FieldInsertInfo;
extern RECORDINSERT recordInsert;

// The view's settings, font and columns; called once, right after the main
// window has created hwnd_container.
void define_container();

// UM_HEX_ALLOC_RECORDS: hands the worker a block of linesdone records in
// trecord, or sets allocfailed and tells the user when none can be had.
void hex_alloc_records();
// UM_HEX_INSERT_RECORDS: shows the first linesdone records of the block at
// trecord at the end of the view, then releases the worker (winwait = 0).
void hex_insert_records();

// Refresh with the Hex type: empties the view, releases every listed block
// (shown or not), the block list and the display buffers. Not during a run.
void reset_hex();

// The text of the box that tells the user a block could not be allocated.
inline constexpr PCSZ szHexNoMemory =
    "Not enough memory to show more rows. The hex comparison has ended with the rows shown so far.";
inline constexpr PCSZ szHexNoMemoryTitle = "Hex Compare";
