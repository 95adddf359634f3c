// The terminal host.
#include "tools/cli_host.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "files/open_file.h"
#include "song/messages.h"
#include "song/resource_data.h"

namespace morvane::cli {

// Boxes become lines on standard error, which leaves standard output to a command's result, and no
// question waits for input. Each string loaded by number is also logged; file_read searches that
// log, so clear_messages has to run between two reads that are to be judged separately.
int CliHost::message_box(std::string_view text, std::string_view caption, Buttons buttons, Icon,
                         bool) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? ANSWER_OK : default_answer;
}

void CliHost::beep() {
  std::fputc('\a', stderr);
}

std::string CliHost::load_string(int id) {
  messages_loaded.push_back(id);
  return std::string(builtin_string(id));
}

bool CliHost::file_read(int result) const {
  // A result of 1 is needed but not enough: one refusal message in the log still makes the read
  // count as failed.
  if (result != 1) return false;
  for (const int id : messages_loaded)
    if (std::ranges::find(files::REFUSAL_MESSAGES, id) != std::end(files::REFUSAL_MESSAGES))
      return false;
  return true;
}

std::vector<uint8_t> CliHost::load_rcdata(std::string_view name) {
  return builtin_rcdata(name);
}

}  // namespace morvane::cli
