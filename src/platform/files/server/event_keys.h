#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rlz::files::server {

// Which keys the file holds as far as one event knows, in the event's snapshot and with its own
// changes: from the records it found, the keys it found missing, the changes it made and the
// run of the file's keys it last asked for. What it knows tells a change's status without
// asking the server, and a record it found and has not changed is read again without asking.
class EventKeys {
 public:
  // Whether the file holds `key`; nothing when the event has not learned it.
  [[nodiscard]] std::optional<bool> holds(std::span<const char> key) const;
  void learn(std::span<const char> key, bool held);
  // A record found under `key`.
  void learn_record(std::span<const char> key, std::span<const char> record);
  // The record under `key` as the event found it; null when the event has not found it or has
  // changed it since.
  [[nodiscard]] const std::string* record(std::span<const char> key) const;
  // The file's keys from `from` on, in ascending byte order: every one to the end of the file
  // when `to_the_end`, else every one up to the last of them.
  void learn_run(std::span<const char> from, std::vector<std::string> keys, bool to_the_end);
  // At the end of the event: another workstation may change the file before the next.
  void forget();

 private:
  struct Run {
    std::string from;
    std::vector<std::string> keys;
    bool to_the_end = false;
  };

  std::map<std::string, bool, std::less<>> learned_;
  std::map<std::string, std::string, std::less<>> records_;
  std::optional<Run> run_;
};

}  // namespace rlz::files::server
