#include "pm/qt/rowtext.h"

namespace pm::qt {
namespace {

const QChar kEllipsis(0x2026);

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

QString shownUtf8(std::string_view text) {
  if (text.size() <= kShownCharacters) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Cut after at most this many bytes, at the start of a character.
  size_t cut = kShownCharacters;
  while (cut > 0 && continuationByte(text[cut])) --cut;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(cut)) + kEllipsis;
}

QString shownLatin1(std::string_view text) {
  if (text.size() <= kShownCharacters) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(kShownCharacters)) + kEllipsis;
}

}  // namespace pm::qt
