#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts `argv[0]` (looked up on PATH) with exactly these arguments; no shell is involved.
// Returns the child's pid, or -1 when it could not be started.
int spawn(const std::vector<std::string>& argv);

// Starts the program and waits for it; returns its exit status, or -1 when it did not run.
int spawn_and_wait(const std::vector<std::string>& argv);

// Whether an executable of this name is on PATH.
bool on_path(const std::string& program);

}  // namespace platform
