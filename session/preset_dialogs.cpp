// The preset runner's questions and file dialogs.
#include "session/preset_dialogs.h"

namespace morvane::session {

// Logs each question or file dialog in opened before answering, so even a cancelled one leaves its
// entry.
int PresetDialogs::confirm(int message, Buttons, Icon, std::string_view) {
  opened.push_back("confirm " + std::to_string(message));
  return answer;
}

int PresetDialogs::file_name(FileQuestion& question) {
  opened.push_back("file " + std::to_string(static_cast<int>(question.kind)));
  // An empty path cancels here, leaving question untouched.
  if (cancel || path.empty()) return DIALOG_CANCEL;
  question.path = path;
  question.exists = path_exists;
  return DIALOG_OK;
}

}  // namespace morvane::session
