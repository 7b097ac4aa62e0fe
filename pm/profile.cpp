// The user profile: raw byte entries under an application and a key name, in a
// per-user INI file written through QSettings (which replaces the file atomically).
#include "pm/pm.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string profilePath() {
  if (const char* path = std::getenv("VELDRIFT_PROFILE"); path && *path) return path;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".config";
  else
    base = ".";
  return (base / "veldrift" / "profile.ini").string();
}

QString entryName(PCSZ app, PCSZ key) { return QString::fromUtf8(app) + '/' + QString::fromUtf8(key); }

}  // namespace

BOOL PrfQueryProfileData(HINI, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, ULONG* pulBufferMax) {
  if (!pszApp || !pszKey || !pulBufferMax) return FALSE;
  QSettings settings(QString::fromStdString(profilePath()), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return FALSE;
  QVariant value = settings.value(entryName(pszApp, pszKey));
  if (!value.isValid()) return FALSE;
  QByteArray bytes = value.toByteArray();
  ULONG n = std::min<ULONG>(*pulBufferMax, static_cast<ULONG>(bytes.size()));
  if (pBuffer && n) std::memcpy(pBuffer, bytes.constData(), n);
  *pulBufferMax = pBuffer ? n : static_cast<ULONG>(bytes.size());
  return TRUE;
}

BOOL PrfWriteProfileData(HINI, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
  if (!pszApp || !pszKey) return FALSE;
  std::string path = profilePath();
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  if (pData)
    settings.setValue(entryName(pszApp, pszKey),
                      QByteArray(static_cast<const char*>(pData), static_cast<qsizetype>(cchDataLen)));
  else
    settings.remove(entryName(pszApp, pszKey));
  settings.sync();
  return settings.status() == QSettings::NoError ? TRUE : FALSE;
}
