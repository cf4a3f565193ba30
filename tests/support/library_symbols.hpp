#pragma once
// What a built library holds, read with `nm`: for tests that check what the compiler made of
// the code (a hot function kept inline, say) rather than what it does.
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The demangled names of the functions and data the static library at `path` defines; none when
// `nm` is not on PATH or cannot read the file.
std::optional<std::vector<std::string>> defined_symbols(const std::string& path);

// The symbols among `symbols` that contain `part`.
std::vector<std::string> symbols_containing(const std::vector<std::string>& symbols,
                                            const std::string& part);

}  // namespace test_support
