// The pointer rule: an edit bumps the generation of exactly the tracks whose arrays it
// replaced or moved, and the engine's cursors do not follow a stale array.
#include "commands/command_table.h"
#include "session/tests/session_fixture.h"
#include "song/EDIT.h"
#include "testing/track_setup.h"

namespace morvane::session::test {
namespace {

using song::Event;

// Runs editing commands on a small three-track song and compares the generation counter of the
// tracks before and after. lay_out puts one note on tracks 0 to 2 and selects 0 and 2, so that
// track 1 shows whether an edit touched too much. generations takes a snapshot and bumped compares
// it with the current counters, so the snapshot has to be taken after lay_out and before the edit.
// The last test looks at the engine instead, which must report a dirty position once an edit has
// changed a track it was already reading.
struct GenerationTest : SessionFixture {
  void lay_out() {
    // The second event is a note-on with velocity 0, which MIDI reads as a note-off, so each track
    // holds one complete note.
    for (int t : {0, 1, 2})
      morvane::testing::set_track_events(session.song, t,
                                         {Event{0x90, 10, 60, 100}, Event{0x90, 200, 60, 0}}, 480);
    song::select_only(session.song, 0);
    // Set after select_only, which would otherwise leave track 0 as the sole selection.
    session.song.trkinfo[2].selected = 1;
  }
  std::vector<uint32_t> generations() const {
    std::vector<uint32_t> g;
    for (const song::PatInfo& p : session.song.patinfo) g.push_back(p.generation);
    return g;
  }
  // The tracks whose generation differs from before.
  std::vector<int> bumped(const std::vector<uint32_t>& before) const {
    std::vector<int> tracks;
    const auto now = generations();
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      if (now[t] != before[t]) tracks.push_back(t);
    return tracks;
  }
};

TEST_F(GenerationTest, AnEditBumpsExactlyTheTracksItChanged) {
  lay_out();
  struct Case {
    commands::CommandId command;
    std::vector<int> tracks;
  };
  // The order matters: the undo brings back what the cut removed, and the delete then has events
  // to remove again. The snapshot is taken anew for each case, so bumps do not add up.
  for (const Case& c : {Case{commands::CMD_CUT, {0, 2}}, Case{commands::CMD_UNDO, {0, 2}},
                        Case{commands::CMD_DELETE, {0, 2}}}) {
    const auto before = generations();
    ASSERT_EQ(commands::CommandTable::run(c.command, session, dialogs), 1) << c.command;
    EXPECT_EQ(bumped(before), c.tracks) << c.command;
  }
}

TEST_F(GenerationTest, RewritingRecordsInPlaceKeepsTheGeneration) {
  lay_out();
  const auto before = generations();
  dialogs.rechannel_settings = commands::RechannelSettings{5};
  ASSERT_EQ(commands::CommandTable::run(commands::CMD_RECHANNEL, session, dialogs), 1);
  // Channel 5 is stored as 4 in the low four bits of the status: 0x90 + (5 - 1) = 0x94.
  EXPECT_EQ(session.song.patinfo[0].begaddr()[0].status, 0x94);
  EXPECT_TRUE(bumped(before).empty());
}

TEST_F(GenerationTest, TheEngineFeedsNothingFromAStaleArray) {
  start();
  lay_out();
  session.engine.Prefill();
  // Comes after Prefill, so that the engine has already read from the array that this delete
  // changes.
  song::delete_event(session.song, 0, session.song.patinfo[0].begaddr());
  session.engine.FeedQueue();
  EXPECT_TRUE(session.engine.position_dirty());
}

}  // namespace
}  // namespace morvane::session::test
