// The container control in its details view: settings, columns and mini
// records, allocated, inserted, removed and released on the program's request.
#include "pm/controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace pm {

// ---------------------------------------------------------------- records

RecordStore::~RecordStore() {
  // The records came from calloc, so they go back through free; the cast is needed because the
  // map's keys are pointers to const.
  for (auto& [record, entry] : records_) std::free(const_cast<MINIRECORDCORE*>(record));
}

// Each record is a zeroed block of its own, with extraBytes of room behind the fixed part for the
// program's columns. The zeroing also ends the chain, since the last record's link is never
// written. The result is the whole chain or null, never a part of it.
MINIRECORDCORE* RecordStore::allocateChain(ULONG extraBytes, ULONG count) {
  if (count == 0) return nullptr;
  const size_t size = sizeof(MINIRECORDCORE) + static_cast<size_t>(extraBytes);
  MINIRECORDCORE* first = nullptr;
  MINIRECORDCORE* last = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto* record = static_cast<MINIRECORDCORE*>(std::calloc(1, size));
    if (!record) {
      // The link is read before the release, because release frees the record that holds it.
      for (MINIRECORDCORE* r = first; r;) {
        MINIRECORDCORE* next = r->preccNextRecord;
        release(r);
        r = next;
      }
      return nullptr;
    }
    // cb tells only the fixed part; the full size, extra bytes included, is kept in the store's
    // entry, where cellText looks it up for its bounds check.
    record->cb = sizeof(MINIRECORDCORE);
    records_.emplace(record, Entry{size, false});
    if (last)
      last->preccNextRecord = record;
    else
      first = record;
    last = record;
  }
  return first;
}

bool RecordStore::owns(const MINIRECORDCORE* record) const { return records_.count(record) != 0; }

bool RecordStore::isInserted(const MINIRECORDCORE* record) const {
  auto it = records_.find(record);
  return it != records_.end() && it->second.inserted;
}

void RecordStore::setInserted(MINIRECORDCORE* record, bool inserted) {
  auto it = records_.find(record);
  if (it != records_.end()) it->second.inserted = inserted;
}

size_t RecordStore::sizeOf(const MINIRECORDCORE* record) const {
  auto it = records_.find(record);
  return it == records_.end() ? 0 : it->second.size;
}

void RecordStore::release(MINIRECORDCORE* record) {
  // Only a pointer that was still in the map is freed, so a foreign or already released record is
  // left alone.
  if (records_.erase(record)) std::free(record);
}

// Reads the string pointer stored in the record at the column's offset. The pointer must lie
// wholly inside the allocated block: with 8-byte pointers and a 64-byte record, offset 56 is the
// last one accepted. A record the store does not own has size 0 and so fails the same test.
const char* ContainerData::cellText(const MINIRECORDCORE* record, const FIELDINFO* column) const {
  if (!record || !column || !(column->flData & CFA_STRING)) return nullptr;
  if (static_cast<size_t>(column->offStruct) + sizeof(PSZ) > store.sizeOf(record)) return nullptr;
  PSZ text;
  // Copied bytewise, since the offset comes from the program and need not be aligned for a
  // pointer.
  std::memcpy(&text, reinterpret_cast<const char*>(record) + column->offStruct, sizeof text);
  return text;
}

// The inserted records come first and the row source's rows follow, numbered from 0 again: with 3
// records, row 5 is the source's row 2. A missing column or null text reads as an empty string.
std::string ContainerData::rowText(size_t row, size_t column) const {
  if (row < records.size()) {
    const char* text = column < columns.size() ? cellText(records[row], columns[column]) : nullptr;
    return text ? text : "";
  }
  return source ? source->rowText(row - records.size(), column) : std::string();
}

namespace {

// ---------------------------------------------------------------- messages

MRESULT setCnrInfo(ContainerData& c, const CNRINFO* info, ULONG flags) {
  if (!info) return FALSE;
  CNRINFO& mine = c.cnrinfo;
  // Only the fields whose flag is set are taken over; the others keep their earlier values.
  if (flags & CMA_PSORTRECORD) mine.pSortRecord = info->pSortRecord;
  if (flags & CMA_PFIELDINFOLAST) mine.pFieldInfoLast = info->pFieldInfoLast;
  if (flags & CMA_PFIELDINFOOBJECT) mine.pFieldInfoObject = info->pFieldInfoObject;
  if (flags & CMA_CNRTITLE) {
    c.title = info->pszCnrTitle ? info->pszCnrTitle : "";
    // Points at the container's own copy of the title, so the caller's string need not outlive the
    // message. It is set anew with each title because assigning to the string can move its buffer.
    mine.pszCnrTitle = c.title.data();
  }
  if (flags & CMA_FLWINDOWATTR) mine.flWindowAttr = info->flWindowAttr;
  if (flags & CMA_PTLORIGIN) mine.ptlOrigin = info->ptlOrigin;
  if (flags & CMA_DELTA) mine.cDelta = info->cDelta;
  if (flags & CMA_SLBITMAPORICON) mine.slBitmapOrIcon = info->slBitmapOrIcon;
  if (flags & CMA_XVERTSPLITBAR) mine.xVertSplitbar = info->xVertSplitbar;
  return TRUE;
}

// The descriptors are owned by c.fields and linked for the caller, but are not columns until
// inserted. Each has its own heap block, so the pointers handed out stay valid while the vector
// grows. A count of 0 gives a null pointer.
MRESULT allocFieldInfo(ContainerData& c, ULONG count) {
  FIELDINFO* first = nullptr;
  FIELDINFO* last = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto field = std::make_unique<FIELDINFO>();
    field->cb = sizeof(FIELDINFO);
    if (last)
      last->pNextFieldInfo = field.get();
    else
      first = field.get();
    last = field.get();
    c.fields.push_back(std::move(field));
  }
  return MRFROMP(first);
}

bool ownsField(const ContainerData& c, const FIELDINFO* field) {
  return std::any_of(c.fields.begin(), c.fields.end(), [field](const auto& f) { return f.get() == field; });
}

bool isColumn(const ContainerData& c, const FIELDINFO* field) {
  return std::find(c.columns.begin(), c.columns.end(), field) != c.columns.end();
}

// Inserts the first cFieldInfoInsert descriptors of the chain and returns the new number of
// columns, or 0 with the columns unchanged. A longer chain is fine: the descriptors past the count
// are not looked at.
MRESULT insertFieldInfo(ContainerData& c, FIELDINFO* first, const FIELDINFOINSERT* how) {
  if (!how || how->cFieldInfoInsert == 0) return 0;
  std::vector<FIELDINFO*> fresh;
  for (FIELDINFO* f = first; f && fresh.size() < how->cFieldInfoInsert; f = f->pNextFieldInfo) {
    // Ownership is tested by address before the loop follows the descriptor's link, so a foreign
    // pointer is not dereferenced. The search in fresh stops a chain that loops back on itself.
    if (!ownsField(c, f) || isColumn(c, f) || std::find(fresh.begin(), fresh.end(), f) != fresh.end()) return 0;
    fresh.push_back(f);
  }
  if (fresh.size() != how->cFieldInfoInsert) return 0;

  auto where = c.columns.end();
  if (how->pFieldInfoOrder == cma_order<FIELDINFO>(CMA_FIRST)) {
    where = c.columns.begin();
  } else if (how->pFieldInfoOrder != cma_order<FIELDINFO>(CMA_END)) {
    where = std::find(c.columns.begin(), c.columns.end(), how->pFieldInfoOrder);
    if (where == c.columns.end()) return 0;
    // The new columns go behind the named one: inserting C after A into A, B gives A, C, B.
    ++where;
  }
  c.columns.insert(where, fresh.begin(), fresh.end());
  c.cnrinfo.cFields = static_cast<ULONG>(c.columns.size());
  return static_cast<MRESULT>(c.columns.size());
}

MRESULT allocRecord(ContainerData& c, ULONG extraBytes, ULONG count) {
  // A countdown of forced failures: with 2 here, the next two requests return 0 without touching
  // the store, and the third allocates.
  if (c.failAllocations > 0) {
    --c.failAllocations;
    return 0;
  }
  return MRFROMP(c.store.allocateChain(extraBytes, count));
}

// The count records of the chain from first; empty when the chain is shorter
// or holds a record that is foreign, already shown or met twice.
std::vector<MINIRECORDCORE*> chainToInsert(ContainerData& c, MINIRECORDCORE* first, ULONG count) {
  std::vector<MINIRECORDCORE*> fresh;
  std::unordered_set<MINIRECORDCORE*> seen;
  for (MINIRECORDCORE* r = first; r && fresh.size() < count; r = r->preccNextRecord) {
    // A chain that runs 1, 2, 1 with a count of 3 is refused at the second visit to 1. Ownership
    // is checked first, before the link is read.
    if (!c.store.owns(r) || c.store.isInserted(r) || !seen.insert(r).second) return {};
    fresh.push_back(r);
  }
  if (fresh.size() != count) return {};
  return fresh;
}

MRESULT insertRecord(ContainerData& c, MINIRECORDCORE* first, const RECORDINSERT* how) {
  if (!how || how->cRecordsInsert == 0) return 0;
  std::vector<MINIRECORDCORE*> fresh = chainToInsert(c, first, how->cRecordsInsert);
  // The count is not 0 here, so an empty result can only mean that the chain was refused.
  if (fresh.empty()) return 0;

  auto where = c.records.end();
  if (how->pRecordOrder == cma_order<MINIRECORDCORE>(CMA_FIRST)) {
    where = c.records.begin();
  } else if (how->pRecordOrder != cma_order<MINIRECORDCORE>(CMA_END)) {
    where = std::find(c.records.begin(), c.records.end(), how->pRecordOrder);
    if (where == c.records.end()) return 0;
    ++where;
  }
  // Records are flagged only once the position is known, so a refused request leaves both store
  // and view as they were. The flag must match membership in c.records, since later inserts,
  // removals and frees decide by it.
  for (MINIRECORDCORE* r : fresh) c.store.setInserted(r, true);
  c.records.insert(where, fresh.begin(), fresh.end());
  c.cnrinfo.cRecords = static_cast<ULONG>(c.records.size());
  return static_cast<MRESULT>(c.records.size());
}

// Distinct from 0, which is a valid result when the last record has been removed.
constexpr MRESULT kRemoveError = static_cast<MRESULT>(-1);

// Count 0 takes every record out of the view; otherwise mp1 is an array of
// count records, all of them shown.
MRESULT removeRecord(ContainerData& c, MINIRECORDCORE* const* array, USHORT count, USHORT flags) {
  std::vector<MINIRECORDCORE*> gone;
  if (count == 0) {
    gone.swap(c.records);
  } else {
    if (!array) return kRemoveError;
    // The set folds duplicates, so a record listed twice is removed and released once. All are
    // checked before the view changes, which makes the request all or nothing.
    std::unordered_set<MINIRECORDCORE*> wanted(array, array + count);
    for (MINIRECORDCORE* r : wanted)
      if (!c.store.isInserted(r)) return kRemoveError;
    std::erase_if(c.records, [&](MINIRECORDCORE* r) { return wanted.count(r) != 0; });
    gone.assign(wanted.begin(), wanted.end());
  }
  // By now the records are out of c.records, so releasing them leaves no dangling pointer in the
  // view. Without CMA_FREE they stay in the store and can be inserted again.
  for (MINIRECORDCORE* r : gone) {
    c.store.setInserted(r, false);
    if (flags & CMA_FREE) c.store.release(r);
  }
  c.cnrinfo.cRecords = static_cast<ULONG>(c.records.size());
  return static_cast<MRESULT>(c.records.size());
}

// Releases records that are not shown; refuses the whole request if one of
// them is shown or not the container's.
MRESULT freeRecord(ContainerData& c, MINIRECORDCORE* const* array, ULONG count) {
  if (!array || count == 0) return FALSE;
  // As a set, so that a record named twice is neither checked nor released a second time.
  std::unordered_set<MINIRECORDCORE*> records(array, array + count);
  for (MINIRECORDCORE* r : records)
    if (!c.store.owns(r) || c.store.isInserted(r)) return FALSE;
  for (MINIRECORDCORE* r : records) c.store.release(r);
  return TRUE;
}

// Selection messages are offered to the shared handler first. In the switch, cases that break go
// on to the common end, which updates reshapes and announces the change; cases that return skip
// it, as allocating or freeing unshown records alters no row.
MRESULT container_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  ContainerData* c = w ? w->as<ContainerData>() : nullptr;
  if (!c) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  MRESULT result;
  if (isSelectionMessage(msg) &&
      selectionMessage(hwnd, c->selection, c->rowCount(), (w->style & CCS_EXTENDSEL) != 0, msg, mp1, mp2, result))
    return result;
  switch (msg) {
    case CM_SETCNRINFO:
      result = setCnrInfo(*c, static_cast<const CNRINFO*>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
      break;
    case CM_ALLOCDETAILFIELDINFO:
      return allocFieldInfo(*c, SHORT1FROMMP(mp1));
    case CM_INSERTDETAILFIELDINFO:
      result = insertFieldInfo(*c, static_cast<FIELDINFO*>(PVOIDFROMMP(mp1)),
                               static_cast<const FIELDINFOINSERT*>(PVOIDFROMMP(mp2)));
      break;
    case CM_ALLOCRECORD:
      return allocRecord(*c, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case CM_INSERTRECORD:
      result = insertRecord(*c, static_cast<MINIRECORDCORE*>(PVOIDFROMMP(mp1)),
                            static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2)));
      break;
    case CM_REMOVERECORD:
      c->selection.clear();
      result = removeRecord(*c, static_cast<MINIRECORDCORE* const*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2),
                            SHORT2FROMMP(mp2));
      break;
    case CM_FREERECORD:
      return freeRecord(*c, static_cast<MINIRECORDCORE* const*>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case CM_SETROWSOURCE:
      // Only the pointer is kept, so the source must outlive its use here or be replaced by
      // another message, null meaning none.
      c->source = static_cast<const RowSource*>(PVOIDFROMMP(mp1));
      c->selection.clear();
      result = TRUE;
      break;
    case CM_ROWSCHANGED:
      // A nonzero mp1 reports that the rows themselves changed, which drops the selection; with
      // zero the selection stays and only the content is announced.
      if (LONGFROMMP(mp1)) {
        ++c->reshapes;
        c->selection.clear();
      }
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
  auto* how = static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2));
  // mp2 is read as a RECORDINSERT only after the message is known to be an insert; for other
  // messages it points to something else or packs numbers.
  bool appended = msg == CM_INSERTRECORD && how && how->pRecordOrder == cma_order<MINIRECORDCORE>(CMA_END);
  // An insert at CMA_END leaves the count alone, as the records already shown keep their
  // positions; the other messages that get here raise it.
  if (!appended) ++c->reshapes;
  notifyChanged(hwnd, Change::Content);
  return result;
}

std::unique_ptr<ControlData> makeContainer() {
  auto c = std::make_unique<ContainerData>();
  // A new container starts in icon view, until CM_SETCNRINFO with CMA_FLWINDOWATTR sets other
  // attributes.
  c->cnrinfo.cb = sizeof(CNRINFO);
  c->cnrinfo.flWindowAttr = CV_ICON;
  return c;
}

}  // namespace

void registerContainerClass() { registerControlClass(WC_CONTAINER, container_proc, makeContainer); }

}  // namespace pm
