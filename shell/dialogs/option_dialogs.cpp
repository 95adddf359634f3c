// The Options and Tempo menus' dialogs over the engine's option records, the recording
// channel filter, the SMPTE display, Tap Tempo, the key signature and the user's set-up.
#include "commands/key_signature.h"
#include "shell/dialogs/qt_dialog_runner.h"

namespace morvane::dialogs {

namespace {

// A bar:beat:tick field group, bound to three ints the caller stores back.
struct BbtFields {
  // The table writes into these members during the run, so the object must stay alive and in place
  // until run returns.
  int bar, beat, tick;
  explicit BbtFields(const song::Bbt& b)
      : bar(static_cast<int>(b.bar)),
        beat(static_cast<int>(b.beat)),
        tick(static_cast<int>(b.tick)) {}
  // Bars and beats start at 1 and ticks at 0; the caller gives the upper limits for beat and tick,
  // which depend on the meter.
  void add(DlgDescriptor& t, int first_id, int second_id, int third_id, int beat_max,
           int tick_max) {
    t.add_number(first_id, bar, 1, 999);
    t.add_number(second_id, beat, 1, beat_max);
    t.add_number(third_id, tick, 0, tick_max);
  }
  // Meant for after OK; the ranges set in add keep the numbers from being negative, so the casts
  // keep their values.
  song::Bbt value() const {
    return {static_cast<uint32_t>(bar), static_cast<uint32_t>(beat), static_cast<uint32_t>(tick)};
  }
};

// A 16-bit switch of the engine's records as a check box variable.
struct Switch {
  // Refers to the record's own field, which changes only in store, so a cancelled dialog leaves it
  // alone.
  uint16_t& target;
  int value;
  // Any non-zero setting becomes 1, the checked state.
  explicit Switch(uint16_t& t) : target(t), value(t ? 1 : 0) {}
  void store() const { target = static_cast<uint16_t>(value); }
};

}  // namespace

int QtDialogRunner::metronome(engine::MetronomeOptions& o) {
  Switch accent(o.click_accent), record(o.click_record), play(o.click_play);
  Switch leadin_record(o.leadin_record), leadin_play(o.leadin_play);
  // The record counts sounds from 1 and the button group gets one less: 2 goes in as 1, and the 1
  // is added again after OK.
  int sound = o.click_sound - 1, beats = o.leadin_beats;
  DlgDescriptor t{"METRONOME", {}};
  t.add_check(399, accent.value);
  t.add_check(101, record.value);
  t.add_check(102, play.value);
  t.add_radios(570, 571, sound);
  t.add_number(103, beats, 0, 99, 120, 121);
  t.add_check(111, leadin_record.value);
  t.add_check(112, leadin_play.value);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  // All five switches are written together, and only after OK.
  for (const Switch* s : {&accent, &record, &play, &leadin_record, &leadin_play}) s->store();
  o.click_sound = static_cast<uint16_t>(sound + 1);
  o.leadin_beats = static_cast<uint16_t>(beats);
  return session::DIALOG_OK;
}

int QtDialogRunner::controls(engine::ControlsOptions& o) {
  Switch chase(o.chase), zero(o.zero_ctrls), patch(o.send_patch), volume(o.send_volume),
      pan(o.send_pan), start_on(o.start_on), stop_on(o.stop_on), rewind(o.auto_rewind),
      punch(o.punch_on);
  BbtFields start(o.start_time), stop(o.stop_time), in(o.punch_in), out(o.punch_out);
  // The record brings its own beat and tick limits, shared by the four time groups below.
  const int beat_max = static_cast<int>(o.beat_max), tick_max = static_cast<int>(o.tick_max);
  DlgDescriptor t{"CONTROLS", {}};
  t.add_check(105, chase.value);
  t.add_check(106, zero.value);
  t.add_check(580, patch.value);
  t.add_check(581, volume.value);
  t.add_check(582, pan.value);
  t.add_check(117, start_on.value);
  start.add(t, 124, 125, 126, beat_max, tick_max);
  t.add_check(118, stop_on.value);
  stop.add(t, 127, 128, 129, beat_max, tick_max);
  t.add_check(119, rewind.value);
  t.add_check(107, punch.value);
  in.add(t, 108, 109, 116, beat_max, tick_max);
  out.add(t, 113, 114, 115, beat_max, tick_max);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  // Each switch added to the table must also be listed here, or its new state would be lost.
  for (const Switch* s :
       {&chase, &zero, &patch, &volume, &pan, &start_on, &stop_on, &rewind, &punch})
    s->store();
  o.start_time = start.value();
  o.stop_time = stop.value();
  o.punch_in = in.value();
  o.punch_out = out.value();
  return session::DIALOG_OK;
}

int QtDialogRunner::channel_filter(session::ChannelFilter& f) {
  // The check boxes bind to ints while the filter holds 16-bit values, so the states pass through
  // this array, which must last until run returns.
  int on[16];
  DlgDescriptor t{"CHANFILTER", {}};
  for (int c = 0; c < 16; ++c) {
    on[c] = f.channels[c] ? 1 : 0;
    // Control numbers run in channel order: index 0 is 101 and index 15 is 116.
    t.add_check(101 + c, on[c]);
  }
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  for (int c = 0; c < 16; ++c) f.channels[c] = static_cast<uint16_t>(on[c]);
  return session::DIALOG_OK;
}

int QtDialogRunner::smpte_display(session::SmpteDisplay& d) {
  int rate = d.rate, absolute = d.absolute;
  DlgDescriptor t{"SMPTE", {}};
  t.add_radios(101, 103, rate);
  t.add_radios(105, 106, absolute);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  d = {rate, absolute};
  return session::DIALOG_OK;
}

int QtDialogRunner::tap_tempo(engine::TapChoice& c) {
  // Tracks count from 0 in the choice and from 1 in the dialog: track 0 shows as 1 and is stored
  // as 0 again.
  int track = c.track + 1, beat = c.beat_choice;
  DlgDescriptor t{"TAP", {}};
  t.add_number(132, track, 1, song::NUM_TRACKS, 373, 374);
  t.add_radios(375, 380, beat);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  c = {track - 1, beat};
  return session::DIALOG_OK;
}

int QtDialogRunner::key_signature(session::KeyChoice& k) {
  // The list entry takes the address of this vector, so it must outlive the run.
  const std::vector<std::string> names = commands::key_names(session_.host);
  int key = k.key;
  DlgDescriptor t{"KEYSELECT", {DlgEntry::list(100, key, &names)}};
  DlgRules rules;
  // A double click on a key acts as OK; other notifications return false.
  rules.command = [this](TemplateDialog& dialog, int id, Notify notify) {
    if (id != 100 || notify != Notify::DoubleClicked) return false;
    // Sent through the dialog's own procedure, so it takes the same path as a click on OK.
    dialog.proc().command(dialog, IDOK, Notify::Clicked);
    return true;
  };
  // A negative key means no row was chosen, so even OK then counts as Cancel and k stays
  // unchanged.
  if (run(t, rules) != session::DIALOG_OK || key < 0) return session::DIALOG_CANCEL;
  k.key = key;
  return session::DIALOG_OK;
}

int QtDialogRunner::user_setup(files::UserSettings& u) {
  int layout = u.save_layout ? 1 : 0, settings = u.save_settings ? 1 : 0,
      autosave = u.autosave ? 1 : 0, interval = u.interval;
  DlgDescriptor t{"USER_SETUP", {}};
  t.add_check(101, layout);
  t.add_check(102, settings);
  t.add_check(103, autosave);
  t.add_number(104, interval, 1, 60);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  // The interval stands before autosave here, unlike the order of the check boxes above.
  u = {layout, settings, interval, autosave};
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
