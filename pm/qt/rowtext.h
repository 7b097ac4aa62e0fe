// The text a view shows for one row or cell. A report can hold a whole line
// of a file, megabytes long; laying such a line out on every paint would stop
// the window for seconds. A row shows at most a screenful of its text and an
// ellipsis; the whole text stays in the control for copying and printing.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

class QFontMetrics;

namespace pm::qt {

// Characters of a font's average width that fill the widest screen: what a row shows at most.
size_t screenfulOfCharacters(const QFontMetrics& metrics);

// The shown part of UTF-8 text (list box items): at most that many bytes,
// never cut inside a character.
QString shownUtf8(std::string_view text, size_t characters);
// The shown part of text whose bytes are characters (container cells).
QString shownLatin1(std::string_view text, size_t characters);

// The shown texts of a view's rows, read through the layer when first asked
// for and then kept. The layer hands a row over whole, which for a report of
// a megabyte line is a copy of a megabyte: a turn of the event loop reads for
// a few megabytes at most, and rows asked for beyond that are read on the
// next turns, so no paint waits for a screenful of long rows.
class RowTexts : public QObject {
 public:
  RowTexts(std::function<std::string(size_t row)> read, QObject* parent);

  // The row's shown text, or null until a later turn reads it.
  const QString* text(size_t row);
  // The rows changed, or how they are shown: read them again.
  void forget();
  void setShownCharacters(size_t characters);
  size_t shownCharacters() const { return shownCharacters_; }

  // Called with each text read.
  std::function<void(const QString& shown)> textRead;
  // Called when a row asked for earlier has been read.
  std::function<void(size_t row)> readLater;

 private:
  const QString& readNow(size_t row);
  bool turnSpent() const;
  void readPending();

  std::function<std::string(size_t)> read_;
  std::unordered_map<size_t, QString> kept_;
  std::set<size_t> pending_;
  size_t shownCharacters_;
  size_t readThisTurn_ = 0;  // bytes handed over in this turn of the event loop
  bool inTurn_ = false;
  bool readingScheduled_ = false;
};

}  // namespace pm::qt
