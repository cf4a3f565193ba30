/*
 * Runs nm over a library, keeps the name from each symbol line it prints, and lets callers narrow
 * that list by a plain, case-sensitive substring.
 */
#include "tests/support/library_symbols.hpp"

#include <chrono>

#include "platform/spawn.hpp"

namespace test_support {

std::optional<std::vector<std::string>> defined_symbols(const std::string& path) {
  if (!platform::on_path("nm")) return std::nullopt;
  auto child = platform::Child::start({.argv = {"nm", "--demangle", "--defined-only", path},
                                       .out = platform::Stdio::pipe(),
                                       .err = platform::Stdio::null()});
  if (!child) return std::nullopt;
  // One deadline covers the whole listing, not each line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<std::string> symbols;
  // "0000000000000000 W name", and a line naming each member of the archive.
  while (auto line = child->read_line(deadline)) {
    // In the sample line the first space is at 16, so the name starts at 19, past the type letter
    // and second space. Archive member lines without a space are skipped.
    const auto type = line->find(' ');
    if (type == std::string::npos || line->size() < type + 3) continue;
    symbols.push_back(line->substr(type + 3));
  }
  // A failed nm discards the names already read.
  if (!child->wait().success()) return std::nullopt;
  return symbols;
}

std::vector<std::string> symbols_containing(const std::vector<std::string>& symbols,
                                            const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& symbol : symbols)
    if (symbol.find(part) != std::string::npos) out.push_back(symbol);
  return out;
}

}  // namespace test_support
