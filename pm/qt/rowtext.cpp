#include "pm/qt/rowtext.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace pm::qt {
namespace {

const QChar kEllipsis(0x2026);
// Rows whose shown text is kept: several screenfuls.
constexpr size_t kKeptRows = 1024;
// Reading rows in one turn of the event loop stops once this much text has
// been handed over, a few milliseconds of copying: bytes rather than time, so
// that what a turn shows does not depend on how busy the machine is.
constexpr size_t kBytesPerTurn = 4 * 1024 * 1024;
// What a row shows at least, whatever the screen.
constexpr size_t kFewestShown = 80;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t screenfulOfCharacters(const QFontMetrics& metrics) {
  int widest = 0;
  for (const QScreen* screen : QGuiApplication::screens()) widest = std::max(widest, screen->geometry().width());
  size_t characters = static_cast<size_t>(widest) / static_cast<size_t>(std::max(1, metrics.averageCharWidth())) + 1;
  return std::max(characters, kFewestShown);
}

QString shownUtf8(std::string_view text, size_t characters) {
  if (text.size() <= characters) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  size_t cut = characters;
  while (cut > 0 && continuationByte(text[cut])) --cut;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(cut)) + kEllipsis;
}

QString shownLatin1(std::string_view text, size_t characters) {
  if (text.size() <= characters) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(characters)) + kEllipsis;
}

RowTexts::RowTexts(std::function<std::string(size_t row)> read, QObject* parent)
    : QObject(parent), read_(std::move(read)), shownCharacters_(kFewestShown) {}

const QString* RowTexts::text(size_t row) {
  auto kept = kept_.find(row);
  if (kept != kept_.end()) return &kept->second;
  if (!turnSpent()) return &readNow(row);
  pending_.insert(row);
  if (!readingScheduled_) {
    readingScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { readPending(); }, Qt::QueuedConnection);
  }
  return nullptr;
}

void RowTexts::forget() {
  kept_.clear();
  pending_.clear();
}

void RowTexts::setShownCharacters(size_t characters) {
  if (characters == shownCharacters_) return;
  shownCharacters_ = characters;
  forget();
}

const QString& RowTexts::readNow(size_t row) {
  if (!inTurn_) {
    // The turn ends when the event loop comes round to posted events again.
    inTurn_ = true;
    readThisTurn_ = 0;
    QMetaObject::invokeMethod(this, [this] { inTurn_ = false; }, Qt::QueuedConnection);
  }
  if (kept_.size() >= kKeptRows) kept_.clear();
  const std::string text = read_(row);
  readThisTurn_ += text.size();
  const QString& shown = kept_.emplace(row, shownUtf8(text, shownCharacters_)).first->second;
  if (textRead) textRead(shown);
  return shown;
}

bool RowTexts::turnSpent() const { return inTurn_ && readThisTurn_ >= kBytesPerTurn; }

void RowTexts::readPending() {
  readingScheduled_ = false;
  while (!pending_.empty() && !turnSpent()) {
    size_t row = *pending_.begin();
    pending_.erase(pending_.begin());
    if (!kept_.count(row)) readNow(row);
    if (readLater) readLater(row);
  }
  if (!pending_.empty() && !readingScheduled_) {
    readingScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { readPending(); }, Qt::QueuedConnection);
  }
}

}  // namespace pm::qt
