#pragma once
#include <string_view>

namespace platform {

inline constexpr std::string_view kErrorDialogTitle = "An error occurred";

// Shows a blocking error box titled "An error occurred" with one OK button, where a dialog
// program exists (zenity, else kdialog), and always writes the text to standard error.
void show_error_dialog(std::string_view text);

}  // namespace platform
