#pragma once

#include <span>
#include <string>
#include <vector>

namespace rlz::files::server {

// Records that an event adds one after another, gathered to go to the server as one statement:
// the server then runs one statement for the run of them, not one for each record.
class InsertBatch {
 public:
  // The keys and the records, in the order they were added, as bytea[] parameters in binary
  // format.
  struct Arrays {
    std::string keys;
    std::string records;
  };

  void add(std::span<const char> key, std::span<const char> record);
  [[nodiscard]] bool empty() const { return keys_.empty(); }
  // Everything added since the last take, which starts the batch anew.
  Arrays take();

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> records_;
};

}  // namespace rlz::files::server
