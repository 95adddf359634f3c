// The batch edit gives what the menu command gives through the command table, and refuses
// bad options before it writes.
#include "commands/batch_edit.h"

#include "commands/batch_options.h"
#include "commands/command_table.h"
#include "session/tests/session_fixture.h"
#include "song/tests/song_fixture.h"
#include "testing/track_setup.h"

namespace morvane::commands {
namespace {

using session::test::SessionFixture;
using song::Event;
using song::make_event;

// Runs batch edits on a session's song and checks the resulting events, return codes and messages;
// the last test calls the option parsers directly. Songs are built from pairs of note-on and
// note-off events, and run hands an operation with its options to batch_edit. The quantize test
// makes the same edit again through CommandTable with preset dialogs and compares the two songs.
// Tracks, bars and beats count from 1 in the options, while track indexes in the code count from
// 0.
std::vector<Event> note(uint32_t on, uint32_t off, uint8_t pitch = 60, uint8_t velocity = 100) {
  return {make_event(0x90, on, pitch, velocity), make_event(0x90, off, pitch, 0)};
}

// Three tracks of notes at uneven times and a sustain pedal.
void lay_out_song(song::Song& s) {
  for (int t : {0, 1, 2}) {
    std::vector<Event> v;
    for (uint32_t i = 0; i < 40; ++i) {
      // The 7 ticks per track keep the tracks from being alike: the fourth note starts at 390 on
      // track 0 and at 404 on track 2. Pitches run from 50 to 89, so a pitch filter can split
      // them.
      const auto n = note(i * 130 + t * 7, i * 130 + t * 7 + 90, static_cast<uint8_t>(50 + i));
      v.insert(v.end(), n.begin(), n.end());
    }
    v.push_back(make_event(0xB0, 333, 64, 127));
    // The pedal was appended last, but its time of 333 lies inside the third note, 260 to 350 on
    // track 0, so it has to be sorted into place.
    std::stable_sort(v.begin(), v.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    morvane::testing::set_track_events(s, t, std::move(v), 0);
  }
}

// Copies the events out, so two songs compare by content and not by where each keeps its tracks.
std::vector<std::vector<Event>> all_tracks(const song::Song& s) {
  std::vector<std::vector<Event>> out;
  for (const auto& p : s.patinfo) out.emplace_back(p.begaddr(), p.begaddr() + p.num_events);
  return out;
}

class BatchEditTest : public SessionFixture {
 protected:
  int run(std::string_view op, std::vector<std::string_view> args) {
    // Cleared first, so a message found afterwards comes from this call.
    error.clear();
    return batch_edit(session, op, args, error);
  }
  // Joins the groups as given, without the sort that lay_out_song does, so pass them in time
  // order.
  void set_notes(int t, std::initializer_list<std::vector<Event>> groups) {
    std::vector<Event> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    morvane::testing::set_track_events(session.song, t, all, 0);
  }
  std::vector<Event> events(int t) const {
    const song::PatInfo& p = session.song.patinfo[t];
    return {p.begaddr(), p.end_record()};
  }
  std::vector<uint32_t> times(int t) const {
    std::vector<uint32_t> out;
    for (const Event& e : events(t)) out.push_back(uint32_t{e.time});
    return out;
  }

  std::string error;
};

// The command line and the menu with the same settings give the same song.
TEST_F(BatchEditTest, QuantizeFromOptionsEqualsTheMenuCommandWithThoseSettings) {
  lay_out_song(session.song);
  ASSERT_EQ(run("quantize", {"--grid", "8T", "--strength", "50", "--method", "duration", "--tracks",
                             "1,3", "--region", "1:1:0-2:3:0", "--filter-kind", "notes",
                             "--filter-data1", "inside:D2:C4"}),
            BATCH_DONE)
      << error;

  morvane::testing::TestHost other_host;
  session::Session expected(other_host, session::test::scratch_dir().string());
  lay_out_song(expected.song);
  // Clear the selection first, so a track selected from the start cannot join the edit. Tracks 1
  // and 3 of the options are indexes 0 and 2.
  for (auto& info : expected.song.trkinfo) info.selected = 0;
  expected.song.trkinfo[0].selected = expected.song.trkinfo[2].selected = 1;
  // Position 2:3:0 in ticks: one bar of four beats is 1920 and two more beats are 960, so the
  // region ends at 2880.
  song::add_region(expected.song, 0, 480 * 4 + 480 * 2);
  session::PresetDialogs menu;
  // The preset replaces the whole filter, so it starts as a copy of the session's own and differs
  // just in what the options name.
  menu.filter = expected.edit.filter;
  song::filter_choose_kind(*menu.filter, song::FILTER_NOTES);
  // With C-2 as note 0, D2 is 4 * 12 + 2 = 50 and C4 is 6 * 12 = 72.
  menu.filter->data1 = {song::REL_INSIDE, 50, 72};
  ASSERT_EQ(CommandTable::run(CMD_EVENT_FILTER, expected, menu), 1);
  menu.quantize_settings = QuantizeSettings{};
  menu.quantize_settings->grid_choice = 5;
  menu.quantize_settings->strength = 50;
  menu.quantize_settings->method = METHOD_DURATION;
  ASSERT_EQ(CommandTable::run(CMD_QUANTIZE, expected, menu), 1);
  // Tracks outside the selection are compared too, so an edit that spills over fails here.
  EXPECT_EQ(all_tracks(session.song), all_tracks(expected.song));
  EXPECT_EQ(session.undo.undo_name(), "Quantize");
}

TEST_F(BatchEditTest, TransposeTakesANoteRangeWhoseNamesHoldDashes) {
  set_notes(0, {note(0, 10, 0), note(20, 30, 127)});
  // Cutting at the first dash would give "C" and "2-G8". The names span 0 to 127, and the reversed
  // target range turns 0 into 127 and 127 into 0.
  ASSERT_EQ(run("transpose", {"--from", "C-2-G8", "--to", "G8-C-2"}), BATCH_DONE) << error;
  EXPECT_EQ(events(0)[0].data1, 127);
  EXPECT_EQ(events(0)[2].data1, 0);
}

TEST_F(BatchEditTest, ARefusedCommandAndBadOptionsAreTold) {
  set_notes(0, {note(0, 10, 120)});
  // 120 + 12 is 132, above the highest note 127, so the command refuses.
  EXPECT_EQ(run("transpose", {"--amount", "12"}), BATCH_REFUSED);
  EXPECT_EQ(run("quantize", {"--gird", "8"}), BATCH_USAGE);
  EXPECT_NE(error.find("--gird"), std::string::npos);
  EXPECT_EQ(run("quantize", {"--grid"}), BATCH_USAGE);
  EXPECT_EQ(run("frobnicate", {}), BATCH_USAGE);
  EXPECT_EQ(run("slide", {"--region", "1:1:0"}), BATCH_USAGE);
  // 101 is a well-formed number, so this is a refusal with a message to the host, unlike the usage
  // errors above.
  EXPECT_EQ(run("quantize", {"--strength", "101"}), BATCH_REFUSED);
  EXPECT_EQ(host.texts().back(), "Out of Range.");
}

TEST_F(BatchEditTest, PasteCopiesTheMarkedEventsOntoTheDestination) {
  set_notes(0, {note(0, 100)});
  ASSERT_EQ(run("paste", {"--tracks", "1", "--region", "1:1:0-1:4:479", "--destination", "3",
                          "--at", "3:1:0", "--repeats", "2"}),
            BATCH_DONE)
      << error;
  // Bar 3 starts at 2 * 1920 = 3840. The second copy comes 1920 later, so the marked bar sets the
  // spacing and not the 100-tick note.
  EXPECT_EQ(times(2), (std::vector<uint32_t>{3840, 3940, 5760, 5860}));
}

TEST_F(BatchEditTest, MeterAndKeyOperationsChangeTheSong) {
  ASSERT_EQ(run("meter-add", {"--bar", "5", "--beats", "3", "--beat-unit", "4"}), BATCH_DONE);
  ASSERT_EQ(run("meter-edit", {"--bar", "5", "--beats", "6", "--beat-unit", "8"}), BATCH_DONE);
  // Two entries after an add and an edit: the edit changed bar 5 in place and added nothing.
  ASSERT_EQ(session.song.metermap.size(), 2u);
  EXPECT_EQ(session.song.metermap[1].beat_unit, 8);
  EXPECT_EQ(run("meter", {"--beat-unit", "3"}), BATCH_USAGE);
  ASSERT_EQ(run("key", {"--key", "eb major / c minor"}), BATCH_DONE) << error;
  EXPECT_EQ(session.song.seqinfo.key, 10);
  // The key must reach the session's key tables as well as the song.
  EXPECT_EQ(session.keys.key, 10);
}

TEST(BatchOptionsTest, ParsesTracksPositionsAndRelations) {
  EXPECT_EQ(parse_tracks("1,3-5"), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(parse_tracks("all")->size(), 64u);
  // Tracks run from 1 to 64, so 0 and 65 fall just outside; a descending range is refused, not
  // swapped.
  EXPECT_FALSE(parse_tracks("0"));
  EXPECT_FALSE(parse_tracks("65"));
  EXPECT_FALSE(parse_tracks("5-3"));
  EXPECT_FALSE(parse_tracks("x"));
  EXPECT_EQ(parse_position("2:3:100"), (song::Bbt{2, 3, 100}));
  EXPECT_FALSE(parse_position("2:3"));
  EXPECT_FALSE(parse_position("2:-1:0"));
  EXPECT_EQ(parse_relation("Not-Equal"), song::REL_NOT_EQUAL);
  EXPECT_FALSE(parse_relation("near"));
  EXPECT_EQ(parse_number("+12"), 12);
  EXPECT_FALSE(parse_number("12a"));
}

}  // namespace
}  // namespace morvane::commands
