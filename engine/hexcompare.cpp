// Hex comparison: walks both file images in rows of 16 bytes and, for every
// reported row, writes five display strings and fills one container record.
// Records come from the user-interface thread in blocks and go back to it
// block by block; the blocks are listed for printing and Refresh.
#include "engine/hexcompare.h"

#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

HEXBLOCK* ptrprecordFirst = nullptr;
HEXBLOCK* ptrprecord = nullptr;

std::atomic<ULONG> extrabytes{kHexExtraBytes};
std::atomic<HEXRECORD*> trecord{nullptr};
std::atomic<ULONG> linesdone{0};
std::atomic<ULONG> winwait{0};
std::atomic<ULONG> allocfailed{0};

namespace {

struct FreeBuffer {
  void operator()(char* p) const { std::free(p); }
};

// Every display buffer of the runs since the last release. Earlier runs'
// buffers stay while their records are still shown or listed.
std::vector<std::unique_ptr<char, FreeBuffer>> displaybuffers;

// The display buffers of the current run and their write positions.
char* linedisp = nullptr;
char* olddisp = nullptr;
char* newdisp = nullptr;
char* olddatadisp = nullptr;
char* newdatadisp = nullptr;
char* templine = nullptr;        // the next offset slot
std::uint64_t linedispsize = 0;  // bytes of linedisp used
std::uint64_t linewidth = 0;     // bytes per offset slot
std::uint64_t olddispsize = 0;
std::uint64_t newdispsize = 0;
std::uint64_t olddatapos = 0;  // the zero byte that ends the last old data string
std::uint64_t newdatapos = 0;

HEXRECORD* precord = nullptr;  // the record the next reported row fills

constexpr char hexdisp[] = "0123456789abcdef";
constexpr char offsetdigits[] = "0123456789ABCDEF";
constexpr std::uint64_t kHexStringSize = 34;  // two lines of 16, a line feed, the zero byte
constexpr std::uint64_t kStopped = UINT64_MAX;
// Equal rows compared between two looks at the stop request.
constexpr std::uint64_t kRowsPerStopCheck = 4096;

int offset_digits(std::uint64_t offset) {
  int digits = 1;
  while (offset >>= 4) ++digits;
  return std::max(digits, 6);
}

char* create_buffer(std::uint64_t count, std::uint64_t size) {
  char* buffer = static_cast<char*>(std::calloc(count, size));
  if (buffer) displaybuffers.emplace_back(buffer);
  return buffer;
}

// Buffers for every row of the run, zero-filled, write positions at their starts.
bool create_display_buffers(std::uint64_t linestodo) {
  linewidth = offset_digits(16 * (linestodo - 1)) + 2;
  if (linestodo > (SIZE_MAX - 1) / 17) return false;
  linedisp = create_buffer(linestodo, linewidth);
  olddisp = create_buffer(linestodo, kHexStringSize);
  newdisp = create_buffer(linestodo, kHexStringSize);
  olddatadisp = create_buffer(17 * linestodo + 1, 1);
  newdatadisp = create_buffer(17 * linestodo + 1, 1);
  templine = linedisp;
  linedispsize = olddispsize = newdispsize = 0;
  olddatapos = newdatapos = 0;
  return linedisp && olddisp && newdisp && olddatadisp && newdatadisp;
}

// Enters a block handed out by the user-interface thread in the list.
void add_block(HEXRECORD* block) {
  auto* node = new HEXBLOCK{block, nullptr};
  if (ptrprecord && ptrprecordFirst)
    ptrprecord->pNext = node;
  else
    ptrprecordFirst = node;
  ptrprecord = node;
  precord = block;
  linesdone = 0;
}

// Waits for the answer to a block request. A block handed out just before a
// stop is still listed, so that Refresh releases it.
bool wait_for_block() {
  for (;;) {
    if (HEXRECORD* block = trecord) {
      add_block(block);
      return true;
    }
    if (allocfailed) return false;
    if (stop_requested) {
      if (HEXRECORD* late = trecord) add_block(late);
      return false;
    }
    DosSleep(0);
  }
}

bool request_block(ULONG blocksize) {
  extrabytes = kHexExtraBytes;
  allocfailed = 0;
  trecord = nullptr;
  linesdone = blocksize;
  WinPostMsg(hwndmain, UM_HEX_ALLOC_RECORDS, 0, 0);
  return wait_for_block();
}

bool insert_block_and_wait() {
  winwait = 1;
  WinPostMsg(hwndmain, UM_HEX_INSERT_RECORDS, 0, 0);
  while (winwait) {
    if (stop_requested) return false;
    DosSleep(0);
  }
  return true;
}

// The first row from linepos on that holds a difference or reaches past the
// end of either file; kStopped at a stop request.
std::uint64_t next_reported_row(std::uint64_t linepos) {
  const std::uint64_t fullrows = std::min(oldlength, newlength) / 16;
  while (linepos < fullrows) {
    if (stop_requested) return kStopped;
    const std::uint64_t end = std::min(fullrows, linepos + kRowsPerStopCheck);
    if (std::memcmp(oldstart + 16 * linepos, newstart + 16 * linepos, 16 * (end - linepos)) == 0) {
      linepos = end;
      continue;
    }
    while (std::memcmp(oldstart + 16 * linepos, newstart + 16 * linepos, 16) == 0) ++linepos;
    return linepos;
  }
  return linepos;
}

void write_offset(char* slot, std::uint64_t offset) {
  const int digits = offset_digits(offset);
  for (int i = digits - 1; i >= 0; --i, offset >>= 4) slot[i] = offsetdigits[offset & 0x0F];
  slot[digits] = '\n';
}

// Writes one file's hex string and data string of the row starting at
// rowstart; returns the number of data characters.
std::uint64_t write_side(const char* image, std::uint64_t length, std::uint64_t rowstart, char* hex, char* data) {
  std::uint64_t count = 0;
  for (int charpos = 0; charpos < 16; ++charpos) {
    const std::uint64_t position = rowstart + charpos;
    if (position < length) {
      const auto byte = static_cast<unsigned char>(image[position]);
      hex[charpos] = hexdisp[byte >> 4];
      hex[17 + charpos] = hexdisp[byte & 0x0F];
      data[count++] = (byte >= 0x20 && byte <= 0x7E) ? static_cast<char>(byte) : ' ';
    } else {
      hex[charpos] = ' ';
      hex[17 + charpos] = ' ';
    }
  }
  hex[16] = '\n';
  return count;
}

void build_row(std::uint64_t linepos) {
  linesdone += 1;
  HEXRECORD* r = precord;
  r->core.cb = kHexRecordCb;
  r->pszOffset = templine;
  r->pszOldHex = olddisp + olddispsize;
  r->pszOldData = olddatadisp + olddatapos + 1;
  r->pszNewHex = newdisp + newdispsize;
  r->pszNewData = newdatadisp + newdatapos + 1;

  const std::uint64_t rowstart = 16 * linepos;
  write_offset(templine, rowstart);
  templine += linewidth;
  linedispsize += linewidth;
  olddatapos += 1 + write_side(oldstart, oldlength, rowstart, r->pszOldHex, r->pszOldData);
  newdatapos += 1 + write_side(newstart, newlength, rowstart, r->pszNewHex, r->pszNewData);
  olddispsize += kHexStringSize;
  newdispsize += kHexStringSize;
}

// After a row: a full block is shown and the next one requested. False when
// the run ends (stop request, or no further block to be had).
bool close_row(ULONG blocksize) {
  if (linesdone < blocksize) {
    precord = reinterpret_cast<HEXRECORD*>(precord->core.preccNextRecord);
    return true;
  }
  return insert_block_and_wait() && request_block(blocksize);
}

}  // namespace

void release_display_buffers() {
  displaybuffers.clear();
  linedisp = olddisp = newdisp = olddatadisp = newdatadisp = templine = nullptr;
}

void hexcompare(ULONG) {
  // A damaged stored setting can hold 0; a block needs room for one row.
  const ULONG blocksize = hexdisp_cnt ? hexdisp_cnt : 1;

  // Earlier runs' buffers stay while their rows are listed (Compare again
  // without Refresh); with the list empty nothing points into them.
  if (!ptrprecordFirst) release_display_buffers();
  ptrprecord = ptrprecordFirst;
  while (ptrprecord && ptrprecord->pNext) ptrprecord = ptrprecord->pNext;

  const std::uint64_t larger = std::max(oldlength, newlength);
  const std::uint64_t linestodo = larger / 16 + 1;

  bool ended = !create_display_buffers(linestodo) || !request_block(blocksize);
  for (std::uint64_t linepos = 0; !ended && linepos < linestodo; ++linepos) {
    if (stop_requested) {
      ended = true;
      break;
    }
    if (!hexshowalldata) {
      linepos = next_reported_row(linepos);
      if (linepos == kStopped) {
        ended = true;
        break;
      }
    }
    build_row(linepos);
    ended = !close_row(blocksize);
  }

  if (!ended && linesdone > 0) WinPostMsg(hwndmain, UM_HEX_INSERT_RECORDS, 0, 0);
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_HEX_DONE, 0, 0);
}
