// Prints the local service's settings file (--settings-file) in which the demo account's saved
// dashboard is the 30-pane board: {"<user>": {"dashboard": ...}}. The user name is the first
// argument, "demo" without one.
#include <cstdio>
#include <string>

#include "bench/dashboard/thirty_pane_board.hpp"

int main(int argc, char** argv) {
  const std::string user = argc > 1 ? argv[1] : "demo";
  nlohmann::json file = nlohmann::json::object();
  file[user] = {{"dashboard", bench::thirty_pane_dashboard().serialize()}};
  std::puts(file.dump().c_str());
  return 0;
}
