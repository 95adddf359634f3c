// The command table: its ids and texts, the menu's state while stopped and running, and
// that it refuses what it disables.
#include "commands/command_table.h"

#include <set>

#include "session/tests/session_fixture.h"
#include "testing/track_setup.h"

namespace morvane::session::test {

using namespace commands;

// Checks the table of menu commands: its ids and texts first, then how enabled, checked and run
// follow the state of a session. The first two tests read the table alone. The others use
// SessionFixture, where set_running switches between a stopped and a running transport and preset
// dialogs stand in for windows. What enabled reports and what run does have to agree, so a command
// disabled during playback must also be refused when it is run directly.
TEST(CommandTableTest, HoldsEveryMenuCommandOnce) {
  std::set<int> ids;
  for (const CommandEntry& e : CommandTable::entries()) {
    // insert reports false for an id already in the set, so a duplicate fails here with its
    // number.
    EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    // Compares addresses: find must return the table's own entry, not an equal one elsewhere.
    EXPECT_EQ(CommandTable::find(e.id), &e);
  }
  // The loop above cannot notice a missing command, so the expected ids are listed. An id in the
  // table but not in this list still passes.
  for (int id : {100,  101,  102,  103,  108,  109,  111,  112,  114,  115,  150,  151,  152,  153,
                 154,  200,  201,  202,  203,  204,  205,  207,  208,  209,  210,  211,  212,  213,
                 214,  215,  216,  309,  310,  311,  400,  401,  402,  404,  405,  501,  502,  503,
                 504,  505,  506,  507,  508,  509,  510,  511,  601,  602,  603,  604,  605,  606,
                 607,  608,  609,  610,  611,  612,  700,  701,  702,  703,  704,  705,  706,  800,
                 801,  802,  803,  804,  805,  806,  807,  808,  900,  901,  902,  1000, 1001, 1002,
                 1003, 1004, 1005, 1006, 1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117})
    EXPECT_TRUE(ids.count(id)) << id;
  EXPECT_EQ(CommandTable::find(2000), nullptr);
}

TEST(CommandTableTest, TextsKeysAndTopics) {
  struct Case {
    int id;
    std::string_view text, accelerator, key;
    int help;
  };
  // The shown accelerator and the bound key are separate fields and may differ: Undo shows
  // Alt+Bksp but binds Alt+Backspace, Zoom In shows + and binds nothing, and 152 has a key without
  // any menu text.
  for (const Case& c :
       {Case{200, "&Undo", "Alt+Bksp", "Alt+Backspace", 110},
        Case{201, "Cu&t...", "Shift+Del", "Shift+Del", 111},
        Case{207, "&Quantize...", "", "Ctrl+Q", 117}, Case{309, "&Zoom In", "+", "", 165},
        Case{1004, "&Horizontal", "Shift+F4", "Shift+F4", 169},
        Case{1110, "&Note Editor", "F11", "F11", 168}, Case{112, "&About Morvane...", "", "", 0},
        Case{152, "", "", "F4", 0}}) {
    const CommandEntry* e = CommandTable::find(c.id);
    // Must stop the test on a missing entry, because the next lines read through the pointer.
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->menu_text, c.text) << c.id;
    EXPECT_EQ(e->accelerator_text, c.accelerator) << c.id;
    EXPECT_EQ(e->key, c.key) << c.id;
    EXPECT_EQ(e->help_topic, c.help) << c.id;
  }
}

// The menu while stopped and while the transport runs (which covers recording: the driver
// runs then too), for every command of the table.
TEST_F(SessionFixture, EnabledWhileStoppedAndRunning) {
  start();
  // Disabled while running; Swing and Track Status too, since they change the song.
  const std::set<int> editing = {100, 101, 109, 111, 200, 201, 203, 204, 205, 207, 208,
                                 209, 210, 211, 212, 213, 214, 215, 216, 402, 404, 405,
                                 501, 502, 503, 504, 505, 506, 509, 510, 511, 607, 609,
                                 700, 701, 800, 801, 802, 803, 804, 805, 806, 808};
  // Disabled even while stopped, with nothing to undo or paste, no zoomable editor, no
  // staff window and the tempo map not owned.
  const std::set<int> conditional = {114, 200, 203, 309, 310, 402};
  (void)session.engine.handle_notification(MX_NOTIFY_TEMPO_TAKEN, 0, 0);
  // Each entry is tried in both states. Stopped, just the conditional ids are off; running, the
  // editing ids are off as well. So 100 changes between the two, while 114 is off in both. A new
  // command that changes the song belongs in editing, or this loop fails.
  for (const CommandEntry& e : CommandTable::entries()) {
    set_running(false);
    EXPECT_EQ(CommandTable::enabled(e.id, session), !conditional.count(e.id)) << e.id;
    set_running(true);
    EXPECT_EQ(CommandTable::enabled(e.id, session),
              !editing.count(e.id) && !conditional.count(e.id))
        << e.id;
  }
}

TEST_F(SessionFixture, ConditionsFollowTheSession) {
  start();
  // Meter Map depends on owning the tempo map, so this is settled before its state is checked
  // below.
  ASSERT_TRUE(session.engine.tempo_map_owned());
  session.windows.zoomable = true;
  session.windows.staff_open = true;
  EXPECT_TRUE(CommandTable::enabled(CMD_ZOOM_IN, session));
  EXPECT_TRUE(CommandTable::enabled(CMD_PRINT, session));
  EXPECT_TRUE(CommandTable::enabled(CMD_METER_MAP, session));
  testing::set_track_events(session.song, 0, {song::Event{0x90, 0, 60, 100}}, 480);
  // Paste stays disabled until something has been copied, so the copy has to run before the check.
  ASSERT_EQ(CommandTable::run(CMD_COPY, session, dialogs), 1);
  EXPECT_TRUE(CommandTable::enabled(CMD_PASTE, session));
  // Select two tracks: Tap Tempo needs a single one.
  session.song.trkinfo[1].selected = 1;
  EXPECT_FALSE(CommandTable::enabled(CMD_TAP_TEMPO, session));
}

TEST_F(SessionFixture, UndoTextAndStaffRule) {
  testing::set_track_events(session.song, 0, {song::Event{0x90, 0, 60, 100}}, 480);
  // Nothing has been edited yet, so there is nothing to undo.
  EXPECT_FALSE(CommandTable::enabled(CMD_UNDO, session));
  ASSERT_EQ(CommandTable::run(CMD_CLEAR, session, dialogs), 1);
  EXPECT_TRUE(CommandTable::enabled(CMD_UNDO, session));
  EXPECT_EQ(CommandTable::menu_text(CMD_UNDO, session), "Undo Clear");
  // Once a staff window is open its own flag decides, so Undo goes off although the Clear could
  // still be undone.
  session.windows.staff_open = true;
  EXPECT_FALSE(CommandTable::enabled(CMD_UNDO, session));
  session.windows.staff_can_undo = true;
  EXPECT_TRUE(CommandTable::enabled(CMD_UNDO, session));
}

TEST_F(SessionFixture, ChecksFollowTheSettings) {
  // The starting value is read and not assumed, so the test holds whichever way overdub is set by
  // default.
  const bool overdub = CommandTable::checked(CMD_OVERDUB, session);
  ASSERT_EQ(CommandTable::run(CMD_OVERDUB, session, dialogs), 1);
  EXPECT_EQ(CommandTable::checked(CMD_OVERDUB, session), !overdub);
  ASSERT_EQ(CommandTable::run(CMD_DISABLE_PLAYBACK, session, dialogs), 1);
  EXPECT_TRUE(CommandTable::checked(CMD_DISABLE_PLAYBACK, session));
  // The check mark for Tempo follows this flag, which is set by hand here because no dialog is
  // really open.
  session.windows.tempo_dialog_open = true;
  EXPECT_TRUE(CommandTable::checked(CMD_TEMPO, session));
  EXPECT_FALSE(CommandTable::checked(CMD_QUANTIZE, session));
}

TEST_F(SessionFixture, RefusesEditsWhileRunning) {
  start();
  // Tick 5 lies close to the grid line at 0, so the event's time tells whether Quantize ran: 5 if
  // refused, 0 if done.
  testing::set_track_events(session.song, 0, {song::Event{0x90, 5, 60, 100}}, 480);
  set_running(true);
  dialogs.quantize_settings = QuantizeSettings{};
  EXPECT_EQ(CommandTable::run(CMD_QUANTIZE, session, dialogs), 0);
  // The refusal has to come before the dialog opens, not after the settings were asked for.
  EXPECT_TRUE(dialogs.opened.empty());
  EXPECT_EQ(uint32_t{session.song.patinfo[0].begaddr()[0].time}, 5u);
  set_running(false);
  // The same call with the same settings now works, so the running transport alone caused the
  // refusal.
  EXPECT_EQ(CommandTable::run(CMD_QUANTIZE, session, dialogs), 1);
  EXPECT_EQ(uint32_t{session.song.patinfo[0].begaddr()[0].time}, 0u);
}

// Zoom In divides by 3 down to 1; Zoom Out multiplies by 3 while the zoom is at most 8.
TEST_F(SessionFixture, ZoomCyclesAndStops) {
  // Without a zoomable editor both zoom commands are disabled.
  session.windows.zoomable = true;
  // Starts above the usual 1, 3 and 9 to follow more steps: 27 / 3 = 9, then 3, then 1, where it
  // stays.
  session.zoom = 27;
  for (int expected : {9, 3, 1, 1}) {
    ASSERT_EQ(CommandTable::run(CMD_ZOOM_IN, session, dialogs), 1);
    EXPECT_EQ(session.zoom, expected);
  }
  // From 1 it goes to 3 and 9. The limit looks at the zoom before multiplying, and 9 is above 8,
  // so it stays; run still returns 1 at the end of the range.
  for (int expected : {3, 9, 9}) {
    ASSERT_EQ(CommandTable::run(CMD_ZOOM_OUT, session, dialogs), 1);
    EXPECT_EQ(session.zoom, expected);
  }
}

}  // namespace morvane::session::test
