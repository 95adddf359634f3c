// Range checks and derived values of the edit dialogs' settings.
#include "commands/edit_settings.h"

#include "song/messages.h"

namespace morvane::commands {

namespace {
// Each check method passes its fields through check_range, joined by &&, so the first value out of
// range shows the message and the rest are skipped: one OK gives at most one message. The checks
// change nothing and return 1 or 0. Lengths derived from the resolution (ticks per quarter note)
// are tested as results too, because truncating division can bring them to 0.
constexpr int MSG_OUT_OF_RANGE = 17;
}

int check_range(Host& host, int32_t value, int32_t low, int32_t high) {
  if (value >= low && value <= high) return 1;
  ShowMessage(host, MSG_OUT_OF_RANGE);
  return 0;
}

// At r = 120, choice 4 gives 60 and choice 7 gives 240 / 3 = 80. The products wrap at 16 bits
// before any division: at r = 16384, 4 * r becomes 0.
uint16_t QuantizeSettings::grid_ticks(uint16_t r) const {
  switch (grid_choice) {
    case 0:
      return r / 8;
    case 1:
      return r / 12;
    case 2:
      return r / 4;
    case 3:
      return r / 6;
    case 4:
      return r / 2;
    case 5:
      return r / 3;
    case 6:
      return r;
    case 7:
      return static_cast<uint16_t>(static_cast<uint16_t>(2 * r) / 3);
    case 8:
      return static_cast<uint16_t>(2 * r);
    case 9:
      return static_cast<uint16_t>(static_cast<uint16_t>(4 * r) / 3);
    case 10:
      return static_cast<uint16_t>(4 * r);
    default:
      return other_grid;
  }
}

int QuantizeSettings::check(Host& host, uint16_t resolution) const {
  // other_grid is checked even when another choice is set. Its 0 passes here, but the last test
  // refuses it once it is the grid in use.
  return check_range(host, grid_choice, 0, GRID_OTHER) && check_range(host, other_grid, 0, 999) &&
         check_range(host, strength, 1, 100) && check_range(host, method, 0, 2) &&
         check_range(host, grid_ticks(resolution), 1, 0xFFFF);
}

uint32_t SwingSettings::beat_ticks(uint16_t r) const {
  if (beat == BEAT_HALF) return 2u * r;
  if (beat == BEAT_EIGHTH) return r / 2u;
  return r;
}

int SwingSettings::check(Host& host, uint16_t resolution) const {
  // At r = 7 an eighth is 3 ticks and 3 / 4 is 0, so it is refused; r = 8 gives 1 and passes.
  return check_range(host, percent, 1, 250) && check_range(host, beat, 0, 2) &&
         check_range(host, static_cast<int32_t>(beat_ticks(resolution) / 4), 1, 0x7FFFFFFF);
}

int HumanizeSettings::check(Host& host) const {
  return check_range(host, velocity, 0, 30) && check_range(host, position, 0, 120) &&
         check_range(host, duration, 0, 120);
}

int SlideSettings::check(Host& host, uint16_t beats_per_bar, uint16_t beat_unit,
                         uint16_t resolution) const {
  // With 120 ticks and a beat unit of 8 a beat is 60 ticks, so ticks run 0 to 59. A unit of 0
  // avoids the division and leaves an upper limit of -1, which refuses every tick value.
  const int32_t beat_ticks = beat_unit ? (4 * resolution) / beat_unit : 0;
  return check_range(host, bars, 0, 999) && check_range(host, beats, 0, beats_per_bar) &&
         check_range(host, ticks, 0, beat_ticks - 1);
}

int LengthSettings::check(Host& host) const {
  return check_range(host, time, 0, 999) && check_range(host, duration, 0, 999);
}

int RechannelSettings::check(Host& host) const {
  return check_range(host, channel, 1, 16);
}

int TransposeSettings::check(Host& host) const {
  return check_range(host, amount, -127, 127) && check_range(host, from_low, 0, 127) &&
         check_range(host, from_high, 0, 127) && check_range(host, to_low, 0, 127) &&
         check_range(host, to_high, 0, 127);
}

int RemapSettings::check(Host& host) const {
  return check_range(host, source, 0, 2) && check_range(host, destination, 0, 2) &&
         check_range(host, source_controller, 0, 119) &&
         check_range(host, destination_controller, 0, 119);
}

int PasteSettings::check(Host& host) const {
  return check_range(host, repeats, 1, 999);
}

int PositionField::check(Host& host, uint32_t first_bar, uint32_t first_beat,
                         uint16_t beats_per_bar, uint16_t beat_unit, uint16_t resolution) const {
  const int32_t beat_ticks = beat_unit ? (4 * resolution) / beat_unit : 0;
  // A value above 0x7FFFFFFF turns negative in the cast and so fails the lower limit.
  return check_range(host, static_cast<int32_t>(bar), static_cast<int32_t>(first_bar), 999) &&
         check_range(host, static_cast<int32_t>(beat), static_cast<int32_t>(first_beat),
                     beats_per_bar) &&
         check_range(host, static_cast<int32_t>(tick), 0, beat_ticks - 1);
}

int MeterDialog::check(Host& host, bool with_bar) const {
  // Without with_bar, bar is not looked at, whatever it holds.
  return check_range(host, beats, 1, 32) && check_range(host, beat_index, 0, 5) &&
         (!with_bar || check_range(host, bar, 2, 999));
}

int beat_unit_index(uint16_t beat_unit) {
  for (int i = 0; i < 6; ++i)
    if (BEAT_UNITS[i] == beat_unit) return i;
  return -1;
}

}  // namespace morvane::commands
