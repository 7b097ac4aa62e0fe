#include "print/cupslibrary.h"

#include <dlfcn.h>

namespace print {
namespace {

constexpr const char* kLibraryName = "libcups.so.2";

template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& why) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) why = std::string(kLibraryName) + " has no " + name;
  return function != nullptr;
}

}  // namespace

bool CupsLibrary::load() {
  if (loaded_) return true;
  // Never unloaded (RTLD_NODELETE): the library keeps per-thread connections
  // whose clean-up runs at thread and process exit. So the handle needs no
  // keeping, and a second load only counts up.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) {
    const char* error = dlerror();
    why_ = "The printing system's library cannot be loaded: " + std::string(error ? error : kLibraryName);
    return false;
  }
  loaded_ = resolve(library, "cupsGetNamedDest", getNamedDest, why_) &&
            resolve(library, "cupsFreeDests", freeDests, why_) && resolve(library, "cupsCreateJob", createJob, why_) &&
            resolve(library, "cupsStartDocument", startDocument, why_) &&
            resolve(library, "cupsWriteRequestData", writeRequestData, why_) &&
            resolve(library, "cupsFinishDocument", finishDocument, why_) &&
            resolve(library, "cupsCancelJob2", cancelJob, why_) &&
            resolve(library, "cupsLastErrorString", lastErrorString, why_);
  dlclose(library);
  if (!loaded_) why_ = "The printing system's library cannot be used: " + why_;
  return loaded_;
}

}  // namespace print
