// The table itself: every command with its texts, help topic, state and action.
#include "commands/command_table.h"

#include <algorithm>

#include "commands/menu/actions.h"

namespace morvane::commands {

namespace {

using namespace menu;
using S = const session::Session&;

// With no staff window open, a valid undo step is enough and staff_can_undo is not looked at.
// While a staff window is open it has to agree as well, so a valid step alone leaves Undo
// disabled.
bool undo_available(S s) {
  return s.undo.undo_valid() && (!s.windows.staff_open || s.windows.staff_can_undo);
}
// Condition of Paste. Copy has no condition and is not marked as editing, so it can fill the
// clipboard while the transport runs, but Paste then stays disabled until the transport stops.
bool clipboard_has_data(S s) {
  return s.edit.clipboard.clipboard_has_data();
}
// Shared by Zoom In and Zoom Out, so the two are enabled and disabled together.
bool zoomable(S s) {
  return s.windows.zoomable;
}
// Gates the Meter Map command. The batch edit's meter-add, meter-edit, meter-delete and meter-new
// call the meter functions directly and do not pass through this condition.
bool tempo_owned(S s) {
  return s.engine.tempo_map_owned();
}
// Tap Tempo needs one selected track, and -1 says there is no such track. Track numbers start at
// 0, so the test has to be against -1; a plain truth test would refuse the first track.
bool single_track(S s) {
  return song::single_selected_track(s.song) != -1;
}
// Print depends on this: without an open staff window the command is disabled. Undo reads the same
// flag, so a change in how it is kept affects both.
bool staff_open(S s) {
  return s.windows.staff_open;
}

// From here down the functions fill the check column: they decide the mark beside the menu item
// and have no say in whether the command runs. They read the state at each call, so the table
// keeps none of its own.
bool echo_on(S s) {
  return s.engine.echo_on();
}
// This setting sits in the song's seqinfo, as do record_tempo and follow_track, so the mark
// follows the song the session holds. Echo, disabled playback and multi-track record are asked of
// the engine instead.
bool overdub_on(S s) {
  return s.song.seqinfo.overdub != 0;
}
bool record_tempo_on(S s) {
  return s.song.seqinfo.record_tempo != 0;
}
// The mark shows the negative: it is set when playback is off.
bool playback_disabled(S s) {
  return s.engine.playback_disabled();
}
bool follow_track_on(S s) {
  return s.song.seqinfo.follow_track != 0;
}
// The mark on the Tempo item shows that its window is open, not a setting of the song.
bool tempo_dialog_open(S s) {
  return s.windows.tempo_dialog_open;
}
bool multi_track_record_on(S s) {
  return s.engine.multi_track_record();
}

// Goes in the edit column. enabled() refuses such a row while the transport runs, before its
// condition is asked. Cut has it and Copy does not, so Copy stays available during playback.
constexpr bool E = true;   // editing: refused while the transport runs
// Has the same value as E; what tells them apart is the column, so a letter in the wrong column
// compiles and changes the meaning. None of the functions below tests this column; callers reach
// it through entries() or find().
constexpr bool D = true;   // then the frame's default handling
// Fits both columns: a row with _, _ may run while the transport runs and asks for no default
// handling afterwards.
constexpr bool _ = false;  // neither

// clang-format off
constexpr CommandEntry TABLE[] = {
  // id                      menu text              accel        key            help  edit then  condition          check                  action
  {CMD_NEW,                  "&New",                "",          "Ctrl+N",      101, E, _, nullptr,           nullptr,               file_new},
  {CMD_OPEN,                 "&Open...",            "",          "Ctrl+O",      102, E, _, nullptr,           nullptr,               file_open},
  {CMD_SAVE,                 "&Save",               "",          "Ctrl+S",      108, _, _, nullptr,           nullptr,               file_save},
  {CMD_SAVE_AS,              "Save &As...",         "",          "",            103, _, _, nullptr,           nullptr,               file_save_as},
  {CMD_SAVE_SETUP,           "Sa&ve Setup...",      "",          "",            106, _, _, nullptr,           nullptr,               save_setup},
  {CMD_READ_SETUP,           "&Read Setup...",      "",          "",            107, E, _, nullptr,           nullptr,               read_setup},
  {CMD_EXIT,                 "E&xit",               "",          "Alt+X",       109, E, _, nullptr,           nullptr,               window_command<CMD_EXIT>},
  {CMD_ABOUT,                "&About Morvane...",   "",          "",              0, _, _, nullptr,           nullptr,               about},
  {CMD_PRINT,                "&Print...",           "",          "",            104, _, _, staff_open,        nullptr,               window_command<CMD_PRINT>},
  {CMD_PRINT_SETUP,          "P&rint Setup...",     "",          "",            105, _, _, nullptr,           nullptr,               printer_setup},
  {CMD_PLAY,                 "",                    "",          "F2",            0, _, _, nullptr,           nullptr,               transport_key<'p'>},
  {CMD_RECORD,               "",                    "",          "F3",            0, _, _, nullptr,           nullptr,               transport_key<'r'>},
  {CMD_STOP,                 "",                    "",          "F4",            0, _, _, nullptr,           nullptr,               transport_key<'s'>},
  {CMD_REWIND,               "",                    "",          "F5",            0, _, _, nullptr,           nullptr,               transport_key<'w'>},
  {CMD_FAST_FORWARD,         "",                    "",          "F6",            0, _, _, nullptr,           nullptr,               transport_key<'f'>},
  {CMD_UNDO,                 "&Undo",               "Alt+Bksp",  "Alt+Backspace", 110, E, _, undo_available,  nullptr,               undo},
  {CMD_CUT,                  "Cu&t...",             "Shift+Del", "Shift+Del",   111, E, _, nullptr,           nullptr,               cut},
  {CMD_COPY,                 "&Copy",               "Ctrl+Ins",  "Ctrl+Ins",    112, _, _, nullptr,           nullptr,               copy},
  {CMD_PASTE,                "&Paste...",           "Shift+Ins", "Shift+Ins",   113, E, _, clipboard_has_data, nullptr,              paste},
  {CMD_CLEAR,                "Cl&ear",              "",          "",            114, E, _, nullptr,           nullptr,               clear},
  {CMD_EVENT_FILTER,         "Event &Filter...",    "",          "",            116, E, _, nullptr,           nullptr,               event_filter},
  {CMD_QUANTIZE,             "&Quantize...",        "",          "Ctrl+Q",      117, E, _, nullptr,           nullptr,               quantize},
  {CMD_SLIDE,                "&Slide...",           "",          "",            120, E, _, nullptr,           nullptr,               slide},
  {CMD_LENGTH,               "&Length...",          "",          "",            121, E, _, nullptr,           nullptr,               length},
  {CMD_RECHANNEL,            "Recha&nnel...",       "",          "",            122, E, _, nullptr,           nullptr,               rechannel},
  {CMD_RETROGRADE,           "&Retrograde",         "",          "",            123, E, _, nullptr,           nullptr,               retrograde},
  {CMD_TRANSPOSE,            "Transpose &Pitch...", "",          "",            124, E, _, nullptr,           nullptr,               transpose},
  {CMD_REMAP,                "Re&map...",           "",          "",            125, E, _, nullptr,           nullptr,               remap},
  {CMD_SWING,                "S&wing",              "",          "",            118, E, _, nullptr,           nullptr,               swing},
  {CMD_DELETE,               "&Delete",             "",          "",            115, E, _, nullptr,           nullptr,               remove},
  {CMD_HUMANIZE,             "&Humanize...",        "",          "",            119, E, _, nullptr,           nullptr,               humanize},
  {CMD_ZOOM_IN,              "&Zoom In",            "+",         "",            165, _, _, zoomable,          nullptr,               zoom_in},
  {CMD_ZOOM_OUT,             "Zoom &Out",           "-",         "",            166, _, _, zoomable,          nullptr,               zoom_out},
  {CMD_FOLLOW_TRACK,         "Follow Track",        "",          "",            167, _, _, nullptr,           follow_track_on,       follow_track},
  {CMD_TEMPO,                "&Tempo...",           "",          "",            161, _, _, nullptr,           tempo_dialog_open,     tempo},
  {CMD_METER,                "",                    "",          "",              0, _, _, nullptr,           nullptr,               meter},
  {CMD_METER_MAP,            "&Meter Map...",       "",          "",            162, E, _, tempo_owned,       nullptr,               meter_map},
  {CMD_TAP_TEMPO,            "T&ap Tempo...",       "",          "",            163, E, _, single_track,      nullptr,               tap_tempo},
  {CMD_KILL_TEMPO_MAP,       "&Kill Tempo Map",     "",          "",            164, E, _, nullptr,           nullptr,               kill_tempo_map},
  {CMD_ERASE_TRACKS,         "&Erase...",           "",          "",            140, E, _, nullptr,           nullptr,               erase_tracks},
  {CMD_KILL_TRACKS,          "&Kill...",            "",          "",            141, E, _, nullptr,           nullptr,               kill_tracks},
  {CMD_TRACK_STATUS,         "S&tatus...",          "",          "",            137, E, _, nullptr,           nullptr,               track_status},
  {CMD_LINKS,                "&Links...",           "",          "",            131, E, _, nullptr,           nullptr,               links},
  {CMD_COPY_TRACK,           "&Copy...",            "",          "",            132, E, _, nullptr,           nullptr,               copy_track},
  {CMD_MERGE_TRACK,          "&Merge...",           "",          "",            133, E, _, nullptr,           nullptr,               merge_track},
  {CMD_SELECT_TRACK,         "&Select...",          "",          "",            136, _, _, nullptr,           nullptr,               select_track},
  {CMD_SAVE_MUTE_MAP,        "S&ave Mute Map...",   "",          "",            138, _, D, nullptr,           nullptr,               save_mute_map},
  {CMD_LOAD_MUTE_MAP,        "L&oad Mute Map...",   "",          "",            139, E, D, nullptr,           nullptr,               load_mute_map},
  {CMD_SEPARATE_CHANNELS,    "Se&parate Channels...", "",        "",            135, E, _, nullptr,           nullptr,               separate_channels},
  {CMD_STRIP_EVENTS,         "St&rip Events...",    "",          "",            134, E, _, nullptr,           nullptr,               strip_events},
  {CMD_MIDI_SETUP,           "&MIDI...",            "",          "",            149, _, _, nullptr,           nullptr,               midi_setup},
  {CMD_CONTROLS,             "&Controls...",        "",          "",            152, _, _, nullptr,           nullptr,               controls},
  {CMD_MIDI_ECHO,            "Midi &Echo",          "",          "",            153, _, _, nullptr,           echo_on,               midi_echo},
  {CMD_OVERDUB,              "&Overdub",            "",          "",            154, _, _, nullptr,           overdub_on,            overdub},
  {CMD_KEY_SIGNATURE,        "&Key Signature...",   "",          "",            155, _, _, nullptr,           nullptr,               key_signature},
  {CMD_METRONOME,            "Metro&nome...",       "",          "",            150, _, _, nullptr,           nullptr,               metronome},
  {CMD_RECORD_TEMPO,         "Record &Tempo",       "",          "",            158, E, _, nullptr,           record_tempo_on,       record_tempo},
  {CMD_SMPTE_DISPLAY,        "&SMPTE Display...",   "",          "",            156, _, _, nullptr,           nullptr,               smpte_display},
  {CMD_DISABLE_PLAYBACK,     "&Disable Playback",   "",          "",            159, E, _, nullptr,           playback_disabled,     disable_playback},
  {CMD_CHANNEL_FILTER,       "Channel &Filter...",  "",          "",            151, _, _, nullptr,           nullptr,               channel_filter},
  {CMD_USER_SETUP,           "&User Setup...",      "",          "",            160, _, _, nullptr,           nullptr,               user_setup},
  {CMD_MULTI_TRACK_RECORD,   "Multi Tr&ack Record", "",          "",            157, _, _, nullptr,           multi_track_record_on, multi_track_record},
  {CMD_CHILD_700,            "",                    "",          "",              0, E, _, nullptr,           nullptr,               window_command<CMD_CHILD_700>},
  {CMD_CHILD_701,            "",                    "",          "",              0, E, _, nullptr,           nullptr,               window_command<CMD_CHILD_701>},
  {CMD_COMMENTS,             "C&omments...",        "",          "",            126, _, _, nullptr,           nullptr,               comments},
  {CMD_BLOCKS,               "&Blocks...",          "",          "",            127, _, D, nullptr,           nullptr,               blocks},
  {CMD_MARK_TO_START,        "Mark To Start",       "F7",        "F7",          128, _, D, nullptr,           nullptr,               mark_to_start},
  {CMD_MARK_TO_END,          "Mark To End",         "F8",        "F8",          129, _, D, nullptr,           nullptr,               mark_to_end},
  {CMD_MARK_ALL,             "Mark &All",           "F9",        "F9",          130, _, D, nullptr,           nullptr,               mark_all},
  {CMD_LOCATE_TIME,          "&Time...",            "",          "",            142, E, _, nullptr,           nullptr,               locate_time},
  {CMD_LOCATE_POSITION,      "P&osition",           "",          "",            143, E, _, nullptr,           nullptr,               locate_position},
  {CMD_GO_TO_START,          "&Start",              "",          "",            144, E, _, nullptr,           nullptr,               go_to_start},
  {CMD_GO_TO_END,            "&End",                "",          "",            175, E, _, nullptr,           nullptr,               go_to_end},
  {CMD_PREVIOUS_MEASURE,     "&Previous Measure",   "",          "",            145, E, _, nullptr,           nullptr,               previous_measure},
  {CMD_NEXT_MEASURE,         "&Next Measure",       "",          "",            146, E, _, nullptr,           nullptr,               next_measure},
  {CMD_CHILD_806,            "",                    "",          "",              0, E, _, nullptr,           nullptr,               window_command<CMD_CHILD_806>},
  {CMD_BOOKMARK_LIST,        "",                    "",          "",              0, _, D, nullptr,           nullptr,               bookmarks},
  {CMD_BOOKMARKS,            "&Bookmark...",        "",          "",            147, E, D, nullptr,           nullptr,               bookmarks},
  {CMD_HELP_INDEX,           "&Index",              "F1",        "",              0, _, _, nullptr,           nullptr,               window_command<CMD_HELP_INDEX>},
  {CMD_HELP_KEYBOARD,        "&Keyboard",           "",          "",              0, _, _, nullptr,           nullptr,               window_command<CMD_HELP_KEYBOARD>},
  {CMD_HELP_USING,           "Using &Help",         "",          "",              0, _, _, nullptr,           nullptr,               window_command<CMD_HELP_USING>},
  {CMD_TILE_VERTICAL,        "&Vertical",           "",          "",            169, _, _, nullptr,           nullptr,               window_command<CMD_TILE_VERTICAL>},
  {CMD_CASCADE,              "&Cascade",            "Shift+F5",  "Shift+F5",    170, _, _, nullptr,           nullptr,               window_command<CMD_CASCADE>},
  {CMD_ARRANGE_ICONS,        "Arrange &Icons",      "",          "",            173, _, _, nullptr,           nullptr,               window_command<CMD_ARRANGE_ICONS>},
  {CMD_CLOSE_ALL,            "Close &All",          "",          "",            174, _, _, nullptr,           nullptr,               window_command<CMD_CLOSE_ALL>},
  {CMD_TILE_HORIZONTAL,      "&Horizontal",         "Shift+F4",  "Shift+F4",    169, _, _, nullptr,           nullptr,               window_command<CMD_TILE_HORIZONTAL>},
  {CMD_SAVE_LAYOUT,          "&Save Layout...",     "",          "",            171, _, _, nullptr,           nullptr,               window_command<CMD_SAVE_LAYOUT>},
  {CMD_RESTORE_LAYOUT,       "&Restore Layout...",  "",          "",            172, _, _, nullptr,           nullptr,               window_command<CMD_RESTORE_LAYOUT>},
  {CMD_NEW_NOTE_EDITOR,      "&Note Editor",        "F11",       "F11",         168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_NOTE_EDITOR>},
  {CMD_NEW_EVENT_LIST,       "&Event List",         "F12",       "F12",         168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_EVENT_LIST>},
  {CMD_NEW_VELOCITY,         "&Velocity",           "Shift+F11", "Shift+F11",   168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_VELOCITY>},
  {CMD_NEW_AFTER_TOUCH,      "&After Touch",        "Ctrl+F11",  "Ctrl+F11",    168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_AFTER_TOUCH>},
  {CMD_NEW_PITCH_BEND,       "&Pitch Bend",         "Ctrl+F12",  "Ctrl+F12",    168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_PITCH_BEND>},
  {CMD_NEW_CONTROLLERS,      "&Controllers",        "Shift+F12", "Shift+F12",   168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_CONTROLLERS>},
  {CMD_NEW_FADERS,           "&Faders",             "",          "",            168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_FADERS>},
  {CMD_NEW_STAFF,            "&Staff",              "Alt+S",     "Alt+S",       168, _, D, nullptr,           nullptr,               window_command<CMD_NEW_STAFF>},
};
// clang-format on

constexpr bool in_id_order() {
  // Comparing neighbours is enough, as an order that holds for each adjacent pair holds for the
  // whole table. The test is >=, so two rows with the same id fail too: ids 3, 7, 7 are caught at
  // i = 2.
  for (size_t i = 1; i < std::size(TABLE); ++i)
    if (TABLE[i - 1].id >= TABLE[i].id) return false;
  return true;
}
// A row put in the wrong place stops the build here. Without this the binary search could pass
// over it, and the command would count as unknown: disabled, unchecked and without text.
static_assert(in_id_order(), "find() searches the table by id");

}  // namespace

// The rows come in id order, so a caller cannot take them for the order of the menus. Rows with an
// empty menu text, such as CMD_PLAY, are among them. The table lasts as long as the program, so
// the span stays valid.
std::span<const CommandEntry> CommandTable::entries() {
  return TABLE;
}

// The result points into the constant table, so it stays valid and is not the caller's to free.
// nullptr means that no row has the id, and callers have to test for it.
const CommandEntry* CommandTable::find(int id) {
  const auto at = std::lower_bound(std::begin(TABLE), std::end(TABLE), id,
                                   [](const CommandEntry& e, int i) { return e.id < i; });
  // lower_bound stops at the first id that is not smaller, which need not be the one asked for.
  // With ids 3, 7 and 9, a search for 5 stops at 7 and gives nullptr; a search for 10 stops at the
  // end, which is tested first because it cannot be read.
  return at != std::end(TABLE) && at->id == id ? at : nullptr;
}

// Answers for the moment of the call. Three things can refuse: an unknown id, an editing command
// while the transport runs, and the row's own condition. A menu drawn earlier can be out of date,
// so run() has to ask again.
bool CommandTable::enabled(int id, const session::Session& s) {
  const CommandEntry* e = find(id);
  if (!e) return false;
  if (e->editing && s.transport_running()) return false;
  // A row without a condition is enabled once it gets here. The null test has to come first, as
  // most rows have none.
  return !e->condition || e->condition(s);
}

// Does not ask enabled(), so a command can be checked and disabled at once: with Record Tempo on
// and the transport running, this gives true while enabled() gives false. An unknown id or a row
// without a check function gives false.
bool CommandTable::checked(int id, const session::Session& s) {
  const CommandEntry* e = find(id);
  return e && e->check && e->check(s);
}

// Returns a new string because the Undo text changes with the session. An unknown id gives an
// empty string, but so does a known row without menu text, so empty does not prove that the id is
// unknown.
std::string CommandTable::menu_text(int id, const session::Session& s) {
  const CommandEntry* e = find(id);
  if (!e) return {};
  // While the transport is stopped, the name of the step follows the word: if undo_name() gives
  // Quantize, the text is "Undo Quantize", without the & of the table's text. While the transport
  // runs Undo is disabled, and the plain "&Undo" from the table is used.
  if (id == CMD_UNDO && !s.transport_running()) return "Undo " + s.undo.undo_name();
  return std::string(e->menu_text);
}

// Tests enabled() itself, so a disabled command does nothing, whoever asks for it through here. 0
// means that the command was refused or that its action returned 0; the caller cannot tell which.
// The batch edit reports both as BATCH_REFUSED.
int CommandTable::run(int id, session::Session& s, session::DialogRunner& dialogs) {
  if (!enabled(id, s)) return 0;
  // find() cannot give nullptr here, because enabled() has returned false for an id without a row.
  // The action receives the runner and no settings; it gets its answers from dialogs, which is how
  // the batch edit can supply them beforehand.
  return find(id)->action(s, dialogs);
}

}  // namespace morvane::commands
