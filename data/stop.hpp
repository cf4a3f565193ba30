#pragma once
// Stops the program in a state that cannot occur with a correct build, naming the state.
#include <cstdio>
#include <cstdlib>

namespace data {

[[noreturn]] inline void stop_program(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace data
