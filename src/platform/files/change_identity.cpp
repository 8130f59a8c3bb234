/*
 * Looks up the effective user, the host name and the program's short name on the first call, then
 * hands out that same object, so a later change of user does not show.
 */
#include "platform/files/change_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <vector>

namespace rlz::files {
namespace {

std::string user_name() {
  const uid_t uid = ::geteuid();
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An effective user id without a passwd entry, or a failed lookup, is still recorded, as for
  // example "uid 1005".
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

std::string host_name() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  // gethostname() is told of one byte less than the zeroed array holds, so even a name cut to fit
  // ends in a NUL.
  if (::gethostname(name.data(), name.size() - 1) != 0) return "?";
  return name.data();
}

}  // namespace

const ChangeIdentity& change_identity() {
  static const ChangeIdentity identity{user_name(), host_name(), program_invocation_short_name};
  return identity;
}

}  // namespace rlz::files
