// The Edit menu's dialogs: quantize, swing, humanize, slide, length, rechannel, transpose,
// controller remap and paste, each a table over the command's kept settings.
#include <QAbstractButton>
#include <QListWidget>

#include "shell/dialogs/qt_dialog_runner.h"
#include "shell/dialogs/value_lists.h"

namespace morvane::dialogs {

// The dialog works on int copies, because table entries bind to int variables while the settings
// use narrower types. s is written only after OK, so cancelling leaves it as it was. The other
// dialogs here follow the same pattern.
int QtDialogRunner::quantize(commands::QuantizeSettings& s) {
  int grid = s.grid_choice, other = s.other_grid, strength = s.strength, method = s.method;
  DlgDescriptor t{"QUANTIZE", {}};
  t.add_radios(140, 151, grid);
  t.add_number(160, other, 0, 999);
  t.add_number(505, strength, 1, 100);
  t.add_radios(180, 182, method);
  // A grid that comes to no ticks at the song's resolution is out of range too.
  DlgRules rules{nullptr, nullptr, [&](TemplateDialog&) {
                   // The check needs the grid as now chosen, but s must stay untouched while the
                   // dialog can still be cancelled, so a trial copy is tested.
                   commands::QuantizeSettings q = s;
                   q.grid_choice = grid;
                   q.other_grid = static_cast<uint16_t>(other);
                   if (q.check(session_.host, session_.song.resolution())) return 0;
                   // The result names the control at fault, 0 meaning none. Radio variables count
                   // from 0 within their group, so grid 3 is button 143; with GRID_OTHER the
                   // number field 160 is named instead.
                   return grid == commands::GRID_OTHER ? 160 : 140 + grid;
                 }};
  if (run(t, rules) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.grid_choice = grid;
  s.other_grid = static_cast<uint16_t>(other);
  s.strength = static_cast<uint16_t>(strength);
  s.method = method;
  return session::DIALOG_OK;
}

int QtDialogRunner::swing(commands::SwingSettings& s) {
  int percent = s.percent, beat = s.beat;
  DlgDescriptor t{"SWING", {}};
  // 102 is the button that steps the percentage up and 103 the one that steps it down.
  t.add_number(101, percent, 1, 250, 102, 103);
  t.add_radios(104, 106, beat);
  // A beat too short to have quarters at this resolution is refused.
  DlgRules rules{nullptr, nullptr, [&](TemplateDialog&) {
                   commands::SwingSettings w{static_cast<uint16_t>(percent), beat};
                   // A refused beat names its own radio button: beat 2 gives 106, the last of the
                   // group.
                   return w.check(session_.host, session_.song.resolution()) ? 0 : 104 + beat;
                 }};
  if (run(t, rules) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.percent = static_cast<uint16_t>(percent);
  s.beat = beat;
  return session::DIALOG_OK;
}

int QtDialogRunner::humanize(commands::HumanizeSettings& s) {
  int velocity = s.velocity, position = s.position, duration = s.duration;
  DlgDescriptor t{"HUMANIZE", {}};
  // The upper limits are well inside uint16_t, so the casts after OK lose nothing.
  t.add_number(197, velocity, 0, 30, 190, 191);
  t.add_number(196, position, 0, 120, 192, 193);
  t.add_number(182, duration, 0, 120, 194, 195);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.velocity = static_cast<uint16_t>(velocity);
  s.position = static_cast<uint16_t>(position);
  s.duration = static_cast<uint16_t>(duration);
  return session::DIALOG_OK;
}

int QtDialogRunner::slide(commands::SlideSettings& s) {
  const song::SeqInfo& info = session_.song.seqinfo;
  int bars = s.bars, beats = s.beats, ticks = s.ticks, reverse = s.reverse ? 1 : 0;
  DlgDescriptor t{"SLIDE", {}};
  t.add_number(131, bars, 0, 999);
  t.add_number(132, beats, 0, info.beats);
  // Ticks count from 0 within a beat, so the limit moves with the song: 120 ticks per beat allow 0
  // to 119.
  t.add_number(133, ticks, 0, ticks_per_beat(session_.song) - 1);
  // Button 200 stands for 0 and 201 for 1, which is why the bool is carried as an int.
  t.add_radios(200, 201, reverse);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.bars = static_cast<uint16_t>(bars);
  s.beats = static_cast<uint16_t>(beats);
  s.ticks = static_cast<uint16_t>(ticks);
  s.reverse = reverse != 0;
  return session::DIALOG_OK;
}

int QtDialogRunner::length(commands::LengthSettings& s) {
  int time = s.time, duration = s.duration;
  DlgDescriptor t{"LENGTH", {}};
  // Time and duration are separate values with the same range; neither limits the other.
  t.add_number(196, time, 0, 999, 192, 193);
  t.add_number(182, duration, 0, 999, 194, 195);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.time = static_cast<uint16_t>(time);
  s.duration = static_cast<uint16_t>(duration);
  return session::DIALOG_OK;
}

int QtDialogRunner::rechannel(commands::RechannelSettings& s) {
  int channel = s.channel;
  DlgDescriptor t{"RECHANNEL", {}};
  // The channel is shown and stored counting from 1, with no shift on the way in or out.
  t.add_number(210, channel, 1, 16, 211, 212);
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.channel = static_cast<uint16_t>(channel);
  return session::DIALOG_OK;
}

int QtDialogRunner::transpose(commands::TransposeSettings& s) {
  // The name entries keep a pointer to this vector, so it has to live until run() returns. A
  // note's value is its index in it.
  const std::vector<std::string> names = pitch_names(session_.keys);
  int range = s.use_range ? 1 : 0, amount = s.amount;
  int from_low = s.from_low, from_high = s.from_high, to_low = s.to_low, to_high = s.to_high;
  DlgDescriptor t{"TRANSPOSE", {}};
  t.add_radios(440, 441, range);
  // The amount may be negative, hence the signed cast on the way back, unlike the other fields.
  t.add_number(213, amount, -127, 127, 214, 215);
  // Each note field is followed by its up and down buttons on the next two ids: 456 has 457 and
  // 458. The first pair spells out its type so that the others can be plain braces.
  for (auto [id, v] :
       {std::pair{456, &from_low}, {450, &from_high}, {459, &to_low}, {453, &to_high}}) {
    t.entries.push_back(DlgEntry::name(id, *v, names, 5, DLG_NAME_KEY));
    // The order of the three entries matters: up acts on the entry just before it and down on the
    // one two before it. An entry put between them would make the buttons step the wrong field.
    t.entries.push_back(DlgEntry::up(id + 1));
    t.entries.push_back(DlgEntry::down(id + 2));
  }
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.use_range = range != 0;
  s.amount = static_cast<int16_t>(amount);
  s.from_low = static_cast<uint8_t>(from_low);
  s.from_high = static_cast<uint8_t>(from_high);
  s.to_low = static_cast<uint8_t>(to_low);
  s.to_high = static_cast<uint8_t>(to_high);
  return session::DIALOG_OK;
}

namespace {

// The source and destination columns of the remap dialog: radio buttons with the list of
// the first one.
struct RemapColumn {
  // first_radio is the lowest of three consecutive button ids; list is the control whose use
  // selects that first button.
  int first_radio, list;
};
constexpr RemapColumn REMAP_COLUMNS[] = {{350, 358}, {354, 359}};

// All three buttons are set, not just the chosen one, so the group ends with one checked even if
// the buttons do not exclude each other. An id without a button is skipped.
void check_radio(TemplateDialog& dialog, int first, int chosen) {
  for (int id = first; id < first + 3; ++id)
    if (auto* b = dialog.control_as<QAbstractButton>(id)) b->setChecked(id == chosen);
}

}  // namespace

int QtDialogRunner::remap(commands::RemapSettings& s) {
  // Both list entries point to this vector, so it must outlive run().
  const std::vector<std::string> names = remap_controller_names();
  int source = s.source, destination = s.destination;
  int source_controller = s.source_controller, destination_controller = s.destination_controller;
  DlgDescriptor t{"REMAP", {}};
  t.add_radios(350, 352, source);
  t.entries.push_back(DlgEntry::list(358, source_controller, &names));
  t.add_radios(354, 356, destination);
  t.entries.push_back(DlgEntry::list(359, destination_controller, &names));
  DlgRules rules;
  // Choosing in a controller list chooses its column's Controller button.
  rules.command = [](TemplateDialog& dialog, int id, Notify notify) {
    for (const RemapColumn& c : REMAP_COLUMNS)
      if (id == c.list && (notify == Notify::Focused || notify == Notify::Selected))
        check_radio(dialog, c.first_radio, c.first_radio);
    return false;
  };
  rules.check = [&](TemplateDialog& dialog) {
    // Both lists need a selected row, even if the column's chosen button is not the Controller
    // one. The source is looked at first, so it is the one named when both are empty.
    for (const RemapColumn& c : REMAP_COLUMNS) {
      auto* list = dialog.control_as<QListWidget>(c.list);
      // Qt gives row -1 when nothing is selected; cast to a byte as below, -1 would turn into 255.
      if (list && list->currentRow() < 0) {
        session_.host.beep();
        return c.list;
      }
    }
    return 0;
  };
  if (run(t, rules) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.source = source;
  s.destination = destination;
  s.source_controller = static_cast<uint8_t>(source_controller);
  s.destination_controller = static_cast<uint8_t>(destination_controller);
  return session::DIALOG_OK;
}

int QtDialogRunner::paste(commands::PasteSettings& s) {
  // Check boxes bind to an int, so the flag travels as 0 or 1 and is turned back after OK.
  int repeats = s.repeats, merge = s.merge ? 1 : 0;
  int bar = static_cast<int>(s.at.bar), beat = static_cast<int>(s.at.beat),
      tick = static_cast<int>(s.at.tick);
  DlgDescriptor t{"PASTE", {}};
  // At least one copy is pasted; 0 is outside the range.
  t.add_number(130, repeats, 1, 999);
  t.add_check(134, merge);
  t.add_number(131, bar, 0, 999);
  t.add_number(132, beat, 0, session_.song.seqinfo.beats);
  t.add_number(133, tick, 0, ticks_per_beat(session_.song) - 1);
  // The position is read from s.at before the dialog and put back as a whole after OK. The lower
  // limits of 0 keep the casts to unsigned from wrapping.
  if (run(t) != session::DIALOG_OK) return session::DIALOG_CANCEL;
  s.repeats = static_cast<uint16_t>(repeats);
  s.merge = merge != 0;
  s.at = {static_cast<uint32_t>(bar), static_cast<uint32_t>(beat), static_cast<uint32_t>(tick)};
  return session::DIALOG_OK;
}

}  // namespace morvane::dialogs
