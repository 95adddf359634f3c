// The controller name table.
#include "song/controller_names.h"

#include <string_view>
#include <utility>

namespace morvane::song {

namespace {

// Builds a table of 128 strings on first use and hands out the same one afterwards. Every slot
// first gets a generic text ending in its own number, then the pairs listed here overwrite the
// slots they name, so pairs may stand in any order and gaps between them need no entry.
constexpr std::pair<int, std::string_view> NAMED[] = {
    {0, "BANK SELECT MSB"},
    {1, "MODULATION WHEEL"},
    {2, "BREATH CONTROLLER"},
    {4, "FOOT CONTROLLER"},
    {5, "PORTAMENTO TIME"},
    {6, "DATA ENTRY MSB"},
    {7, "VOLUME"},
    {8, "BALANCE"},
    {10, "PAN"},
    {11, "EXPRESSION CONT."},
    {16, "G.P. CONTROLLER 1"},
    {17, "G.P. CONTROLLER 2"},
    {18, "G.P. CONTROLLER 3"},
    {19, "G.P. CONTROLLER 4"},
    {32, "BANK SELECT LSB"},
    {64, "SUSTAIN PEDAL"},
    {65, "PORTAMENTO"},
    {66, "SOSTENUTO"},
    {67, "SOFT PEDAL"},
    {69, "HOLD 2"},
    {80, "G.P. CONTROLLER 5"},
    {81, "G.P. CONTROLLER 6"},
    {82, "G.P. CONTROLLER 7"},
    {83, "G.P. CONTROLLER 8"},
    {91, "EXT. EFFECTS DEPTH"},
    {92, "TREMELO DEPTH"},
    {93, "CHORUS DEPTH"},
    {94, "CELESTE DEPTH"},
    {95, "PHASER DEPTH"},
    {96, "DATA INCREMENT"},
    {97, "DATA DECREMENT"},
    {98, "N.R. PARAM NO. LSB"},
    {99, "N.R. PARAM NO. MSB"},
    {100, "REG. PARAM NO. LSB"},
    {101, "REG. PARAM NO. MSB"},
    {121, "RESET ALL CONTROLLERS"},
    {122, "LOCAL CONTROL"},
    {123, "ALL NOTES OFF"},
    {124, "OMNI OFF"},
    {125, "OMNI ON"},
    {126, "MONO ON (POLY OFF)"},
    {127, "POLY ON (MONO OFF)"},
};

std::array<std::string, CONTROLLER_COUNT> build() {
  std::array<std::string, CONTROLLER_COUNT> names;
  for (int n = 0; n < CONTROLLER_COUNT; ++n) names[n] = "CONTROL CHANGE   " + std::to_string(n);
  // The number indexes the array with no bounds check, so a pair added to the list must stay
  // within 0 to 127. Slot 7 becomes "VOLUME"; slot 3 has no pair and keeps its generic text.
  for (const auto& [n, name] : NAMED) names[n] = name;
  return names;
}

}  // namespace

const std::array<std::string, CONTROLLER_COUNT>& controller_names() {
  // Initialised once even when threads race to the first call.
  static const auto names = build();
  return names;
}

}  // namespace morvane::song
