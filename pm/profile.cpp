// The user profile: raw byte entries under an application and a key name, in a
// per-user INI file written through QSettings (which replaces the file atomically).
// The file is only ever opened or replaced when it is a regular file or absent:
// a named pipe would block the reader, and the rename that replaces the file
// would put a regular file in place of a device node.
#include "pm/profile.h"

#include "pm/filekind.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pm {
namespace {

// The password database's records are read into a buffer that grows up to this size.
constexpr size_t kPasswdBufferLimit = 1 << 20;

std::string errorText(int error) { return std::generic_category().message(error); }

// The folder an environment variable names, when it names an absolute one.
std::filesystem::path absoluteFolderFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return {};
  return value;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Why QSettings could not replace the file: what the folder says to writing,
// when it says no.
std::string whyNotWritten(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return folder.string() + ": " + errorText(errno);
  return path + ": the file could not be replaced";
}

QString entryName(PCSZ app, PCSZ key) { return QString::fromUtf8(app) + '/' + QString::fromUtf8(key); }

}  // namespace

bool homeFolderOf(uid_t uid, std::string& home, std::string& why) {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t size = suggested > 0 ? std::min<size_t>(static_cast<size_t>(suggested), kPasswdBufferLimit) : 1024;
  for (;;) {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* found = nullptr;
    int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && size < kPasswdBufferLimit) {
      size = std::min(size * 2, kPasswdBufferLimit);
      continue;
    }
    if (error) {
      why = "the password database could not be read: " + errorText(error);
      return false;
    }
    if (!found) {
      why = "the password database has no entry for user " + std::to_string(uid);
      return false;
    }
    if (!found->pw_dir || found->pw_dir[0] != '/') {
      why = "the password database gives user " + std::to_string(uid) + " no home folder";
      return false;
    }
    home = found->pw_dir;
    return true;
  }
}

bool userProfilePath(std::string& path, std::string& why) {
  if (const char* named = std::getenv("VELDRIFT_PROFILE"); named && *named) {
    path = named;
    return true;
  }
  std::filesystem::path config = absoluteFolderFrom("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::filesystem::path home = absoluteFolderFrom("HOME");
    if (home.empty()) {
      std::string folder, problem;
      if (!homeFolderOf(getuid(), folder, problem)) {
        why = "no home folder is known: neither XDG_CONFIG_HOME nor HOME names one, and " + problem + ".";
        return false;
      }
      home = folder;
    }
    config = home / ".config";
  }
  path = (config / "veldrift" / "profile.ini").string();
  return true;
}

bool usableProfileFile(const std::string& path, std::string& why) {
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return true;
    why = path + " is " + fileKindName(st.st_mode) + ", not a regular file.";
    return false;
  }
  // Absent, or a symbolic link to nothing yet: saving creates the file.
  if (errno == ENOENT) return true;
  why = path + ": " + errorText(errno) + ".";
  return false;
}

bool userProfileUsable(std::string& why) {
  std::string path;
  return userProfilePath(path, why) && usableProfileFile(path, why);
}

bool writeProfileData(PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen, std::string& why) {
  return writeProfileEntries(pszApp, {{pszKey, pData, cchDataLen}}, why);
}

bool writeProfileEntries(PCSZ pszApp, std::initializer_list<ProfileEntry> entries, std::string& why) {
  bool named = pszApp != nullptr;
  for (const ProfileEntry& entry : entries) named = named && entry.key;
  if (!named) {
    why = "no application or key name was given.";
    return false;
  }
  std::string path;
  if (!userProfilePath(path, why) || !usableProfileFile(path, why)) return false;
  std::error_code error;
  if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
    std::filesystem::create_directories(folder, error);
    if (error) {
      why = folder.string() + ": " + error.message() + ".";
      return false;
    }
  }
  struct stat before{};
  bool existed = stat(path.c_str(), &before) == 0;

  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  for (const ProfileEntry& entry : entries) {
    if (entry.data)
      settings.setValue(entryName(pszApp, entry.key),
                        QByteArray(static_cast<const char*>(entry.data), static_cast<qsizetype>(entry.size)));
    else
      settings.remove(entryName(pszApp, entry.key));
  }
  settings.sync();

  // A damaged old file leaves FormatError, which hides a failure to write
  // after it: then only a new file in place of the old one shows success.
  struct stat after{};
  bool replaced = stat(path.c_str(), &after) == 0 && (!existed || !sameFile(before, after));
  if (settings.status() == QSettings::AccessError || (settings.status() == QSettings::FormatError && !replaced)) {
    why = whyNotWritten(path) + ".";
    return false;
  }
  return true;
}

}  // namespace pm

BOOL PrfQueryProfileData(HINI, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, ULONG* pulBufferMax) {
  if (!pszApp || !pszKey || !pulBufferMax) return FALSE;
  std::string path, why;
  if (!pm::userProfilePath(path, why) || !pm::usableProfileFile(path, why)) return FALSE;
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return FALSE;
  QVariant value = settings.value(pm::entryName(pszApp, pszKey));
  if (!value.isValid()) return FALSE;
  QByteArray bytes = value.toByteArray();
  ULONG n = std::min<ULONG>(*pulBufferMax, static_cast<ULONG>(bytes.size()));
  if (pBuffer && n) std::memcpy(pBuffer, bytes.constData(), n);
  *pulBufferMax = pBuffer ? n : static_cast<ULONG>(bytes.size());
  return TRUE;
}

BOOL PrfWriteProfileData(HINI, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
  std::string why;
  return pm::writeProfileData(pszApp, pszKey, pData, cchDataLen, why) ? TRUE : FALSE;
}
