// The value lists of the dialogs.
#include "shell/dialogs/value_lists.h"

#include "song/controller_names.h"

namespace morvane::dialogs {

namespace {
// Copies the leading part or the whole of shared name tables into lists the caller owns, and works
// out a beat's length in ticks.
constexpr int PITCHES = 128;
constexpr int REMAP_CONTROLLERS = 120;
}  // namespace

std::vector<std::string> pitch_names(const song::KeyTables& keys) {
  return {keys.note_names.begin(), keys.note_names.begin() + PITCHES};
}

std::vector<std::string> all_note_names(const song::KeyTables& keys) {
  return {keys.note_names.begin(), keys.note_names.end()};
}

std::vector<std::string> remap_controller_names() {
  const auto& names = song::controller_names();
  return {names.begin(), names.begin() + REMAP_CONTROLLERS};
}

int ticks_per_beat(const song::Song& song) {
  // A beat unit of 0 counts as 4, which also avoids a division by zero. With resolution 480, unit
  // 8 gives 4 * 480 / 8 = 240 ticks.
  const int unit = song.seqinfo.beat_unit ? song.seqinfo.beat_unit : 4;
  return std::max(1, 4 * song.resolution() / unit);
}

}  // namespace morvane::dialogs
