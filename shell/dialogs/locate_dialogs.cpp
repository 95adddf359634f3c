// The Goto menu's locate dialogs: a bar:beat:tick position in the song's meter, and an SMPTE
// time.
#include "shell/dialogs/qt_dialog_runner.h"
#include "shell/dialogs/value_lists.h"

namespace morvane::dialogs {

// Both dialogs copy the caller's unsigned fields into ints, bind those to number fields with their
// ranges, and build a new value only after OK, so Cancel leaves the caller's position or time
// untouched.
int QtDialogRunner::locate_position(song::Bbt& p) {
  int bar = static_cast<int>(p.bar), beat = static_cast<int>(p.beat),
      tick = static_cast<int>(p.tick);
  DlgDescriptor t{"POSITION", {}};
  t.add_number(131, bar, 0, 999);
  // Beats count from 1, so the highest is the meter's own number of beats.
  t.add_number(132, beat, 1, session_.song.seqinfo.beats);
  // Ticks count from 0, so the highest is one less than a beat holds: with 480 ticks, 479.
  t.add_number(133, tick, 0, ticks_per_beat(session_.song) - 1);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  p = {static_cast<uint32_t>(bar), static_cast<uint32_t>(beat), static_cast<uint32_t>(tick)};
  return session::DIALOG_OK;
}

int QtDialogRunner::locate_time(song::Smpte& time) {
  int hours = static_cast<int>(time.hours), minutes = static_cast<int>(time.minutes),
      seconds = static_cast<int>(time.seconds), frames = static_cast<int>(time.frames);
  DlgDescriptor t{"TIME", {}};
  t.add_number(141, hours, 0, 23);
  t.add_number(142, minutes, 0, 59);
  t.add_number(143, seconds, 0, 59);
  t.add_number(144, frames, 0, 29);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  time = {static_cast<uint32_t>(hours), static_cast<uint32_t>(minutes),
          static_cast<uint32_t>(seconds), static_cast<uint32_t>(frames)};
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
