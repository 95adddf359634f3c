// The Host of the command line tool: message boxes become lines on standard error, questions
// take their default answer, views are absent.
#pragma once

#include "song/host.h"

namespace morvane::cli {

class CliHost : public Host {
 public:
  int message_box(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                  bool system_modal) override;
  void beep() override;
  void begin_wait() override {}
  void end_wait() override {}
  void post_view_command(int, int32_t) override {}
  std::string load_string(int id) override;
  std::vector<uint8_t> load_rcdata(std::string_view name) override;

  // How many boxes were shown: a command that showed one has usually failed.
  int messages_shown = 0;
  // Answer given to Yes/No questions (--yes / --no where a command offers them).
  int default_answer = ANSWER_YES;
};

}  // namespace morvane::cli
