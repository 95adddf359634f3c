// Comparisons of names that users type, for the readers and commands that match them
// against names the song or a file holds.
#pragma once

#include <string_view>

namespace morvane::song {

// True when a and b hold the same characters, ASCII letters compared without case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace morvane::song
