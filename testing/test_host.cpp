// The recording test host.
#include "testing/test_host.h"

#include "song/messages.h"
#include "song/resource_data.h"

namespace morvane::testing {

// Boxes are recorded in the order shown and answered from the front of the scripted queue; once it
// is empty, the two kinds with a Yes button get Yes and the others OK. Strings and resources come
// from the built-in tables, and a stored timer runs here only through fire_timer.
int TestHost::message_box(std::string_view text, std::string_view caption, Buttons buttons,
                          Icon icon, bool system_modal) {
  boxes.push_back({std::string(text), std::string(caption), buttons, icon, system_modal});
  if (answers.empty())
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? ANSWER_YES : ANSWER_OK;
  // Any box uses up an answer, even a plain OK one, so a script needs an entry for each box.
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::string TestHost::load_string(int id) {
  return std::string(builtin_string(id));
}

std::vector<uint8_t> TestHost::load_rcdata(std::string_view name) {
  return builtin_rcdata(name);
}

bool TestHost::fire_timer(int id) {
  const auto it = timers.find(id);
  if (it == timers.end()) return false;
  const std::function<void()> fire = it->second.fire;  // fire may stop or restart the timer
  fire();
  return true;
}

std::vector<std::string> TestHost::texts() const {
  std::vector<std::string> out;
  for (const ShownBox& b : boxes) out.push_back(b.text);
  return out;
}

}  // namespace morvane::testing
