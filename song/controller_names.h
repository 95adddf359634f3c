// The names of the 128 MIDI controllers, indexed by controller number, as the event list, the
// controller lanes and the controller dialogs show them.
#pragma once

#include <array>
#include <string>

namespace morvane::song {

inline constexpr int CONTROLLER_COUNT = 128;

// The named controllers by their names; every other number n reads "CONTROL CHANGE   n".
const std::array<std::string, CONTROLLER_COUNT>& controller_names();

}  // namespace morvane::song
