#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rlz::lang {

// The active marks of the procedures of one call of the entry point. A procedure is marked
// while it runs; entering it again before it returns is a run-time error.
class ActivationMarks {
 public:
  [[nodiscard]] bool is_active(std::string_view procedure) const;
  void mark(std::string_view procedure);
  void clear(std::string_view procedure);

 private:
  static constexpr std::size_t kDeepestNesting = 16;
  std::array<std::string_view, kDeepestNesting> active_{};
  std::size_t count_ = 0;
};

// Marks a procedure active for its lifetime. Re-entering an active procedure ends the process
// with a run-time error, since the procedures share storage and cannot nest into themselves.
class Activation {
 public:
  Activation(ActivationMarks& marks, std::string_view procedure);
  ~Activation();
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;

 private:
  ActivationMarks& marks_;
  std::string_view procedure_;
};

}  // namespace rlz::lang
