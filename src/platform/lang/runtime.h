#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lang/runtime_settings.h"

namespace rlz::lang {

// The options of the language environment. This runtime knows no option: a block with any field
// set is refused.
struct OptionBlock {
  std::array<std::int32_t, 8> fields{};
};

// A file that the runtime looks after on the program's behalf: at the end of every event its
// changes are made durable, and when the runtime stops it is closed if still open.
class RuntimeFile {
 public:
  virtual void end_event() = 0;
  virtual void close_at_stop() = 0;

 protected:
  ~RuntimeFile() = default;
};

// The language runtime of one process: its lifetime, the named shared areas and the registered
// files. The process has one; each test builds its own.
class Runtime {
 public:
  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Reads this workstation's settings; the second form takes them as given.
  void start();
  void start(RuntimeSettings settings);
  // Returns 0 when the environment is ready, non-zero when it cannot be set up as asked (an
  // option set, or settings that cannot be read, said in a run-time message).
  [[nodiscard]] std::int32_t initialise(const OptionBlock& options);
  // Closes every registered file that is still open.
  void stop();

  // The area of that name: the same name always gives the same bytes, zero until written, but
  // for the record-manager selector, the first byte of the common work area: "1" when the
  // settings ask for the server. Binding a known name with another size is a run-time error.
  std::span<char> bind_shared_area(std::string_view name, std::size_t size);

  void register_file(RuntimeFile& file);
  void unregister_file(RuntimeFile& file);
  // The commit boundary: called when one event has been handled.
  void end_event();

 private:
  bool started_ = false;
  RuntimeSettings settings_;
  std::map<std::string, std::vector<char>, std::less<>> areas_;  // nodes never move
  std::vector<RuntimeFile*> files_;
};

}  // namespace rlz::lang
