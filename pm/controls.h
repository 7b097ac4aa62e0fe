// The layer's own controls, readable by drivers and tests, and the internal
// hooks between the layer's parts.
#pragma once

#include "pm/container.h"
#include "pm/model.h"
#include "pm/pairsource.h"
#include "pm/rowsource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pm {

// The rows selected in a list box or a container, as ranges of rows, so that
// a million rows selected with one Shift+click cost one entry; and the cursor
// row, where the person or the program last went.
class RowSelection {
 public:
  // Selects rows first to last (inclusive) in addition to those selected,
  // or, without multiple, first alone.
  void select(size_t first, size_t last, bool multiple);
  void deselect(size_t row);
  void clear();
  // The first selected row after `after` (ROW_NONE: from the start), or ROW_NONE.
  size_t next(size_t after) const;
  bool contains(size_t row) const;
  const std::map<size_t, size_t>& ranges() const { return ranges_; }

  size_t cursor = ROW_NONE;
  // Counts the program's changes, so a view that applied the person's own can tell.
  std::uint64_t changes = 0;
  // The program asked for the cursor row in the middle of the view; the view
  // that shows it clears it.
  bool centre_cursor = false;
  // The text Find found in the cursor row, marked there; empty for none.
  std::string found_text;

 private:
  std::map<size_t, size_t> ranges_;  // first row -> last row, disjoint, not adjacent
};

// Whether msg is one of the selection messages of a list box (LM_*) or a
// container (CM_*), which selectionMessage() handles alike over `rows` rows.
bool isSelectionMessage(ULONG msg);
bool selectionMessage(HWND hwnd, RowSelection& selection, size_t rows, bool multiple, ULONG msg, MPARAM mp1,
                      MPARAM mp2, MRESULT& result);

// List box: one text per item, in list order.
struct ListBoxData : ControlData {
  // Rows shown first, kept by the program (LM_SETROWSOURCE); then the items.
  const RowSource* source = nullptr;
  std::vector<std::string> items;
  // Counts every change other than an append at the end, so a view that has
  // shown the first n items knows whether growing by the rest is all that happened.
  std::uint64_t reshapes = 0;
  RowSelection selection;

  size_t count() const { return (source ? source->rowCount() : 0) + items.size(); }
  // The text of item index (< count()).
  std::string text(size_t index) const;
  // The same as the view draws it.
  std::string shownText(size_t index) const;
};

// Side-by-side control: the rows of a PairSource, the rows selected and the
// row at the top of its panes.
struct SideBySideData : ControlData {
  const PairSource* source = nullptr;
  RowSelection selection;
  size_t top = 0;
  // The rows that fit in the panes, as a driver measured them; 0 until one has.
  size_t pageRows = 0;
  // Counts every change other than rows added at the end, as for the list box.
  std::uint64_t reshapes = 0;

  size_t rowCount() const { return source ? source->rowCount() : 0; }
  // The rows in view: the driver's figure, or else the window's height at a
  // nominal 16 units a row; at least one.
  size_t rowsInView(const Window& w) const;
  // The highest top row that still fills the panes.
  size_t lastTop(const Window& w) const;
};

// The records a container has allocated: their memory, their size and whether
// the view shows them. Records are zeroed mini records followed by their extra bytes.
class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  ~RecordStore();

  // A chain of count records linked by preccNextRecord; null (nothing kept)
  // when it cannot be had.
  MINIRECORDCORE* allocateChain(ULONG extraBytes, ULONG count);
  bool owns(const MINIRECORDCORE* record) const;
  bool isInserted(const MINIRECORDCORE* record) const;
  void setInserted(MINIRECORDCORE* record, bool inserted);
  // Bytes of the record including its extra bytes; 0 for a foreign record.
  size_t sizeOf(const MINIRECORDCORE* record) const;
  void release(MINIRECORDCORE* record);
  size_t count() const { return records_.size(); }

 private:
  struct Entry {
    size_t size;
    bool inserted;
  };
  std::unordered_map<const MINIRECORDCORE*, Entry> records_;
};

// Container: the settings taken over by CM_SETCNRINFO, the columns and the
// records in view order. Everything allocated goes with the window.
struct ContainerData : ControlData {
  CNRINFO cnrinfo{};
  std::string title;                     // the title text taken over, copied
  std::vector<FIELDINFO*> columns;       // inserted columns, left to right
  std::vector<MINIRECORDCORE*> records;  // inserted records, top to bottom
  const RowSource* source = nullptr;     // rows shown after the records (CM_SETROWSOURCE)
  // Counts every change other than records added at the end (removals, other
  // insertions, columns, settings), as for the list box.
  std::uint64_t reshapes = 0;
  RowSelection selection;
  RecordStore store;
  std::vector<std::unique_ptr<FIELDINFO>> fields;  // every column allocated

  // Test hook: this many of the next CM_ALLOCRECORD requests answer null.
  int failAllocations = 0;

  // The string a CFA_STRING column shows for a record; null when the column
  // holds no string or the field lies outside the record.
  const char* cellText(const MINIRECORDCORE* record, const FIELDINFO* column) const;

  // Rows shown: the records, then the source's rows.
  size_t rowCount() const { return records.size() + (source ? source->rowCount() : 0); }
  // The text of a row in the column at a position from the left.
  std::string rowText(size_t row, size_t column) const;
};

// Entry field: whether its text has changed since the owner last asked
// (EM_QUERYCHANGED), by typing or by WinSetWindowText.
struct EntryFieldData : ControlData {
  bool changed = false;
};

// Spin button: a value between two limits; the window's text is the entry shown
// or typed.
struct SpinButtonData : ControlData {
  LONG lower = 0;
  LONG upper = 0;
  LONG value = 0;
};

// Frame window: the creation flags it was made with (FCF_*), its icon resource
// and its accelerator table.
struct FrameData : ControlData {
  ULONG createFlags = 0;
  ULONG icon = 0;
  std::vector<ACCEL> accelerators;  // the keys it translates into commands
};

// Registers every preregistered class of the layer; called once.
void registerBuiltinControls();
// Control classes, one registration function each.
void registerStaticClass();
void registerButtonClass();
void registerEntryFieldClass();
void registerListBoxClass();
void registerSideBySideClass();
void registerDialogClass();
void registerContainerClass();
void registerHelpClass();
void registerSpinButtonClass();
void registerFrameClass();
void registerMenuClass();

// Closes the clipboard if it was left open and drops what it held for the
// program. Tests call it between cases.
void closeClipboardForTests();

// Empties the message queue, releasing what queued messages own.
void dropQueuedMessages();
// Opens or closes the queue to posts (WinCreateMsgQueue, WinDestroyMsgQueue).
void openQueue(bool open);

// Stops every timer (the queue is destroyed, or tests start afresh).
void stopAllTimers();
// A timer's WM_TIMER has left the queue: the next may be posted. A timer of a
// window that is gone is stopped.
void timerDelivered(HWND hwnd, ULONG idTimer);

// Class of the frames WinDlgBox creates for dialogs.
inline constexpr PCSZ WC_DIALOG = "#dialog";

}  // namespace pm
