// The menu's commands as one table: for each command id its menu text, accelerator, help
// topic, when it is enabled and checked (the menu's state as it opens), and how it runs on
// the session with the dialogs of a DialogRunner. The frame's menu, its accelerators, F1
// help in a menu and morvane-cli edit all read this table, so they cannot drift apart.
//
// The table refuses what it disables: run() of a command that is not enabled does nothing
// and returns 0; in particular every editing command does nothing while the transport runs.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace morvane::session {
class Session;
class DialogRunner;
}  // namespace morvane::session

namespace morvane::commands {

enum CommandId : int {
  // File
  CMD_NEW = 100,
  CMD_OPEN = 101,
  CMD_SAVE = 102,
  CMD_SAVE_AS = 103,
  CMD_SAVE_SETUP = 108,
  CMD_READ_SETUP = 109,
  CMD_EXIT = 111,
  CMD_ABOUT = 112,
  CMD_PRINT = 114,
  CMD_PRINT_SETUP = 115,
  // The transport keys F2-F6
  CMD_PLAY = 150,
  CMD_RECORD = 151,
  CMD_STOP = 152,
  CMD_REWIND = 153,
  CMD_FAST_FORWARD = 154,
  // Edit
  CMD_UNDO = 200,
  CMD_CUT = 201,
  CMD_COPY = 202,
  CMD_PASTE = 203,
  CMD_CLEAR = 204,
  CMD_EVENT_FILTER = 205,
  CMD_QUANTIZE = 207,
  CMD_SLIDE = 208,
  CMD_LENGTH = 209,
  CMD_RECHANNEL = 210,
  CMD_RETROGRADE = 211,
  CMD_TRANSPOSE = 212,
  CMD_REMAP = 213,
  CMD_SWING = 214,
  CMD_DELETE = 215,
  CMD_HUMANIZE = 216,
  // View
  CMD_ZOOM_IN = 309,
  CMD_ZOOM_OUT = 310,
  CMD_FOLLOW_TRACK = 311,
  // Tempo
  CMD_TEMPO = 400,
  CMD_METER = 401,
  CMD_METER_MAP = 402,
  CMD_TAP_TEMPO = 404,
  CMD_KILL_TEMPO_MAP = 405,
  // Track
  CMD_ERASE_TRACKS = 501,
  CMD_KILL_TRACKS = 502,
  CMD_TRACK_STATUS = 503,
  CMD_LINKS = 504,
  CMD_COPY_TRACK = 505,
  CMD_MERGE_TRACK = 506,
  CMD_SELECT_TRACK = 507,
  CMD_SAVE_MUTE_MAP = 508,
  CMD_LOAD_MUTE_MAP = 509,
  CMD_SEPARATE_CHANNELS = 510,
  CMD_STRIP_EVENTS = 511,
  // Options
  CMD_MIDI_SETUP = 601,
  CMD_CONTROLS = 602,
  CMD_MIDI_ECHO = 603,
  CMD_OVERDUB = 604,
  CMD_KEY_SIGNATURE = 605,
  CMD_METRONOME = 606,
  CMD_RECORD_TEMPO = 607,
  CMD_SMPTE_DISPLAY = 608,
  CMD_DISABLE_PLAYBACK = 609,
  CMD_CHANNEL_FILTER = 610,
  CMD_USER_SETUP = 611,
  CMD_MULTI_TRACK_RECORD = 612,
  // Blocks (700, 701 and 806 have no menu item: the frame passes them to the active child)
  CMD_CHILD_700 = 700,
  CMD_CHILD_701 = 701,
  CMD_COMMENTS = 702,
  CMD_BLOCKS = 703,
  CMD_MARK_TO_START = 704,
  CMD_MARK_TO_END = 705,
  CMD_MARK_ALL = 706,
  // Goto
  CMD_LOCATE_TIME = 800,
  CMD_LOCATE_POSITION = 801,
  CMD_GO_TO_START = 802,
  CMD_GO_TO_END = 803,
  CMD_PREVIOUS_MEASURE = 804,
  CMD_NEXT_MEASURE = 805,
  CMD_CHILD_806 = 806,
  CMD_BOOKMARK_LIST = 807,  // the bookmarks dialog without a menu item; not refused while busy
  CMD_BOOKMARKS = 808,
  // Help
  CMD_HELP_INDEX = 900,
  CMD_HELP_KEYBOARD = 901,
  CMD_HELP_USING = 902,
  // Window
  CMD_TILE_VERTICAL = 1000,
  CMD_CASCADE = 1001,
  CMD_ARRANGE_ICONS = 1002,
  CMD_CLOSE_ALL = 1003,
  CMD_TILE_HORIZONTAL = 1004,
  CMD_SAVE_LAYOUT = 1005,
  CMD_RESTORE_LAYOUT = 1006,
  CMD_NEW_NOTE_EDITOR = 1110,
  CMD_NEW_EVENT_LIST = 1111,
  CMD_NEW_VELOCITY = 1112,
  CMD_NEW_AFTER_TOUCH = 1113,
  CMD_NEW_PITCH_BEND = 1114,
  CMD_NEW_CONTROLLERS = 1115,
  CMD_NEW_FADERS = 1116,
  CMD_NEW_STAFF = 1117,
};

// The message shown for F1 on a command without a help topic.
inline constexpr int MSG_NO_HELP = 84;

struct CommandEntry {
  CommandId id;
  // The menu item's text with its '&' mnemonic and without the accelerator; empty for a
  // command no menu item carries (it comes from a key or from a window).
  std::string_view menu_text;
  // The accelerator text shown right-aligned in the item ("Alt+Bksp"); empty for none.
  std::string_view accelerator_text;
  // The key of the frame's accelerator table, in portable key text ("Ctrl+Q", "Shift+Ins",
  // "F2"); empty when no accelerator runs the command.
  std::string_view key;
  int help_topic;  // 0: none (F1 shows MSG_NO_HELP)
  // Refused while the transport runs.
  bool editing;
  // After running, the frame also hands the command to its default handling (the window
  // menu's bookkeeping).
  bool then_default;
  // The command's own condition besides editing; null: none.
  bool (*condition)(const session::Session&);
  // Whether the item carries a check mark; null: never.
  bool (*check)(const session::Session&);
  // 1 done, 0 cancelled, refused or failed (with its message shown).
  int (*action)(session::Session&, session::DialogRunner&);
};

class CommandTable {
 public:
  // Every command, in id order.
  static std::span<const CommandEntry> entries();
  // The entry of id, or null when the table has none (the frame then passes the command to
  // the active child window).
  static const CommandEntry* find(int id);

  static bool enabled(int id, const session::Session& session);
  static bool checked(int id, const session::Session& session);
  // The item's text now: Undo shows "Undo %s" with the undo label while the transport is
  // stopped; every other command its menu_text.
  static std::string menu_text(int id, const session::Session& session);
  // Runs the command when it is enabled: 1 done, 0 not run, cancelled or failed.
  static int run(int id, session::Session& session, session::DialogRunner& dialogs);
};

}  // namespace morvane::commands
