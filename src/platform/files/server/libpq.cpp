#include "platform/files/server/libpq.h"

#include <dlfcn.h>

namespace rlz::files::server {
namespace {

// The interface the code was built against; a libpq of another major version is not it.
constexpr const char* kLibraryName = "libpq.so.5";

struct Loaded {
  Libpq functions;
  std::string failure;  // empty when every function was found
};

Loaded load() {
  Loaded loaded;
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    loaded.failure = why != nullptr ? why : kLibraryName;
    return loaded;
  }
  // Kept loaded for the rest of the process: connections may live until its end.
#define RLZ_LIBPQ_RESOLVE(name)                                                         \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  if (loaded.functions.name == nullptr) {                                               \
    loaded.failure = std::string(kLibraryName) + " lacks " #name;                       \
    return loaded;                                                                      \
  }
  RLZ_LIBPQ_FUNCTIONS(RLZ_LIBPQ_RESOLVE)
#undef RLZ_LIBPQ_RESOLVE
  return loaded;
}

const Loaded& loaded_once() {
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

bool load_libpq(std::string& why) {
  why = loaded_once().failure;
  return why.empty();
}

const Libpq& libpq() { return loaded_once().functions; }

}  // namespace rlz::files::server
