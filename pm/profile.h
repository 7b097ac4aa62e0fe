// The user profile's file: where it is kept, whether it may be read and
// replaced, and writing an entry with the reason when that fails. The profile
// calls themselves (PrfQueryProfileData, PrfWriteProfileData) are in pm.h.
#pragma once

#include "pm/pm.h"

#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace pm {

// The home folder of user uid from the password database; false, with why,
// when the database has none for that user.
bool homeFolderOf(uid_t uid, std::string& home, std::string& why);

// The file that holds the user profile: the one VELDRIFT_PROFILE names; else
// veldrift/profile.ini in $XDG_CONFIG_HOME, in $HOME/.config, or in .config of
// the home folder the password database gives (relative folders are not
// used). False, with why, when no folder for it is known.
bool userProfilePath(std::string& path, std::string& why);

// Whether the profile file may be read and replaced: it is a regular file
// (symbolic links followed) or absent. False, with why naming path, when it is
// anything else or cannot be looked at.
bool usableProfileFile(const std::string& path, std::string& why);

// Both of the above: false, with why, when the user profile cannot be kept.
bool userProfileUsable(std::string& why);

// PrfWriteProfileData that tells why it failed.
bool writeProfileData(PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen, std::string& why);

// Several entries of one application written in one replacement of the file.
struct ProfileEntry {
  PCSZ key;
  const void* data;  // null removes the entry
  ULONG size;
};
bool writeProfileEntries(PCSZ pszApp, std::initializer_list<ProfileEntry> entries, std::string& why);

}  // namespace pm
