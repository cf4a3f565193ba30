#pragma once
// A core file would hold the live session and whatever was typed into the sign-in forms; the
// crash report is the program's record of a crash, so no core file is written.
namespace platform {

// Sets the process's core-file size limit (soft and hard) to zero. False when the system refused.
bool disable_core_files() noexcept;

}  // namespace platform
