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
  void deliver_notice(const ViewNotice&) override {}
  std::string load_string(int id) override;
  std::vector<uint8_t> load_rcdata(std::string_view name) override;

  // The rule of every command that reads a file: a reader's warnings go to standard error
  // and the job goes on; a file that could not be read ends it with exit status 1. True when
  // the reader's result and the messages it showed since clear_messages() say it was read.
  bool file_read(int result) const;
  void clear_messages() { messages_loaded.clear(); }

  // The string-table messages asked for, in order (every numbered message is loaded so).
  std::vector<int> messages_loaded;
  // Answer given to Yes/No questions (--yes / --no where a command offers them).
  int default_answer = ANSWER_YES;
};

}  // namespace morvane::cli
