// A Host for tests: records every box, beep, wait and view notice, and answers questions
// from a script (OK when the script is empty).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "song/host.h"

namespace morvane::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
  bool system_modal;
};

class TestHost : public Host {
 public:
  int message_box(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                  bool system_modal) override;
  void beep() override { ++beeps; }
  void begin_wait() override {
    ++wait_depth;
    ++waits;
  }
  void end_wait() override { --wait_depth; }
  void deliver_notice(const ViewNotice& notice) override { notices.push_back(notice); }
  std::string load_string(int id) override;
  std::vector<uint8_t> load_rcdata(std::string_view name) override;
  void start_timer(int id, int ms, std::function<void()> fire) override {
    timers[id] = {ms, std::move(fire)};
    timer_starts.push_back({id, ms});
  }
  void stop_timer(int id) override { timers.erase(id); }
  bool has_timers() const override { return with_timers; }
  void send_to_active_window(int command, int32_t param) override {
    active_window_commands.push_back({command, param});
  }
  // Runs a running timer once, as its expiry would; false when it is not running.
  bool fire_timer(int id);

  // The texts of the boxes shown so far.
  std::vector<std::string> texts() const;

  std::vector<ShownBox> boxes;
  std::deque<int> answers;  // next answers to questions, front first
  int beeps = 0;
  int waits = 0;
  int wait_depth = 0;
  std::vector<ViewNotice> notices;
  struct ViewCommand {
    int command;
    int32_t param;
  };
  std::vector<ViewCommand> active_window_commands;
  struct Timer {
    int ms;
    std::function<void()> fire;
  };
  std::map<int, Timer> timers;  // the running ones
  bool with_timers = false;     // has_timers: the code under test may rely on fire_timer
  struct TimerStart {
    int id;
    int ms;
  };
  std::vector<TimerStart> timer_starts;
};

}  // namespace morvane::testing
