/*
 * Counts the process's syncs in one atomic counter, then forwards each call to the next definition
 * and returns its result.
 */
#include "sync_counter.h"

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> syncs{0};

using SyncCall = int (*)(int);

SyncCall next_definition(const char* name) {
  // RTLD_NEXT skips the definitions here; finding them again would recurse endlessly.
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const SyncCall real = next_definition("fsync");
  ++syncs;
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const SyncCall real = next_definition("fdatasync");
  ++syncs;
  return real(fd);
}

namespace rlz::files::bench {

std::uint64_t sync_count() { return syncs.load(); }

}  // namespace rlz::files::bench
