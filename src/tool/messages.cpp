#include "tool/messages.h"

#include <iostream>

namespace rlz::tool {

void say(std::string_view message) { std::cerr << "rlz630-master: " << message << '\n'; }

void say_error(std::string_view what_happened, std::string_view what_to_do) {
  std::cerr << "rlz630-master: エラー: " << what_happened << '\n';
  if (!what_to_do.empty()) std::cerr << "rlz630-master: 対処: " << what_to_do << '\n';
}

}  // namespace rlz::tool
