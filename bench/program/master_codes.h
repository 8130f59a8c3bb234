#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lang/decimal_field.h"

// The codes the event benchmarks work on, the same whichever record manager keeps the master.
namespace rlz::bench {

inline constexpr int kRecords = 10'000;

inline std::string code_text(int code) {
  std::string text(4, '0');
  lang::set_unsigned(text, static_cast<unsigned long>(code));
  return text;
}

// Codes in a scattered order, so that no benchmark reads the same page over and over.
inline int scattered_code(std::int64_t iteration) {
  return static_cast<int>((iteration * 7919) % kRecords);
}

// The codes of bulk creation.
inline std::vector<int> bulk_codes() {
  std::vector<int> codes;
  for (int d1 : {1, 2})
    for (int d2 : {1, 2, 3, 4, 9})
      for (int d3 : {1, 2, 3, 7, 8, 9})
        for (int d4 = 1; d4 <= 5; ++d4) codes.push_back(d1 * 1000 + d2 * 100 + d3 * 10 + d4);
  return codes;
}

}  // namespace rlz::bench
