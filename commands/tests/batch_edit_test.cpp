// The batch edit gives what the menu command gives, and refuses bad options before it writes.
#include "commands/batch_edit.h"

#include "commands/batch_options.h"
#include "commands/quantize.h"
#include "commands/tests/command_fixture.h"
#include "commands/transforms.h"

namespace morvane::commands {
namespace {

// Runs batch operations from option text and checks the song, the result code and the error text.
// The first test also sends the same settings through the menu command on a second song and
// compares every track. Usage errors come from the option text itself, while a refusal comes from
// the command once its options have been read. Track numbers, bars and beats in options count from
// 1, but the track indexes in the checks count from 0.
class BatchEditTest : public CommandTest {
 protected:
  // Note names in options are looked up in this table, so it must be filled before the first run.
  BatchEditTest() { keys.note_names = song::note_name_table(0); }
  int run(std::string_view op, std::vector<std::string_view> args) {
    // Cleared so that a check on the text sees this run's message and not an earlier one.
    error.clear();
    return batch_edit(ctx, keys, op, args, error);
  }
  // Notes start every 130 ticks and last 90, with each track 7 ticks later than the one before, so
  // most of them lie off the grid. Pitches run from 50 to 89, which puts some outside the filter
  // range; the controller event must stay in place when only notes are quantized.
  void lay_out_song(Song& s) {
    for (int t : {0, 1, 2}) {
      std::vector<Event> v;
      for (uint32_t i = 0; i < 40; ++i) {
        const auto n = note(i * 130 + t * 7, i * 130 + t * 7 + 90, static_cast<uint8_t>(50 + i));
        v.insert(v.end(), n.begin(), n.end());
      }
      v.push_back(make_event(0xB0, 333, 64, 127));
      std::stable_sort(v.begin(), v.end(),
                       [](const Event& a, const Event& b) { return a.time < b.time; });
      morvane::testing::set_track_events(s, t, std::move(v), 0);
    }
  }
  std::vector<std::vector<Event>> all_tracks(const Song& s) const {
    std::vector<std::vector<Event>> out;
    // The copy takes in the closing DATA_END record, so the end times are compared as well.
    for (const auto& p : s.patinfo) out.emplace_back(p.begaddr(), p.begaddr() + p.num_events);
    return out;
  }

  song::KeyTables keys;
  std::string error;
};

TEST_F(BatchEditTest, QuantizeFromOptionsEqualsTheMenuCommandWithThoseSettings) {
  lay_out_song(song);
  ASSERT_EQ(run("quantize", {"--grid", "8T", "--strength", "50", "--method", "duration", "--tracks",
                             "1,3", "--region", "1:1:0-2:3:0", "--filter-kind", "notes",
                             "--filter-data1", "inside:D2:C4"}),
            BATCH_DONE)
      << error;

  testing::TestHost other_host;
  Song expected;
  expected.host = &other_host;
  lay_out_song(expected);
  for (auto& info : expected.trkinfo) info.selected = 0;
  expected.trkinfo[0].selected = expected.trkinfo[2].selected = 1;
  // Position 2:3:0 is one bar of four beats plus two beats: 1920 + 960 = 2880.
  song::add_region(expected, 0, 480 * 4 + 480 * 2);
  EditState s;
  // Choice 5 is the 8T of the options, 160 ticks at a resolution of 480.
  s.quantize.grid_choice = 5;
  s.quantize.strength = 50;
  s.quantize.method = METHOD_DURATION;
  song::filter_choose_kind(s.filter, song::FILTER_NOTES);
  s.filter.data1 = {song::REL_INSIDE, 50, 72};
  // No undo file is given; the comparison needs only the edited events.
  CommandContext direct{expected, s, nullptr};
  ASSERT_EQ(Quantize(direct), 1);
  EXPECT_EQ(all_tracks(song), all_tracks(expected));
}

TEST_F(BatchEditTest, TransposeTakesANoteRangeWhoseNamesHoldDashes) {
  set_notes(0, {note(0, 10, 0), note(20, 30, 127)});
  // The dash is both a minus sign and the separator: C-2-G8 must split into C-2 and G8, pitches 0
  // and 127. The target range runs backwards, so the two pitches trade places.
  ASSERT_EQ(run("transpose", {"--from", "C-2-G8", "--to", "G8-C-2"}), BATCH_DONE) << error;
  EXPECT_EQ(events(0)[0].data1, 127);
  EXPECT_EQ(events(0)[2].data1, 0);
}

TEST_F(BatchEditTest, ARefusedCommandAndBadOptionsAreTold) {
  set_notes(0, {note(0, 10, 120)});
  // 120 + 12 = 132 is past the highest note, 127.
  EXPECT_EQ(run("transpose", {"--amount", "12"}), BATCH_REFUSED);
  EXPECT_EQ(run("quantize", {"--gird", "8"}), BATCH_USAGE);
  EXPECT_NE(error.find("--gird"), std::string::npos);
  EXPECT_EQ(run("quantize", {"--grid"}), BATCH_USAGE);
  EXPECT_EQ(run("frobnicate", {}), BATCH_USAGE);
  EXPECT_EQ(run("slide", {"--region", "1:1:0"}), BATCH_USAGE);
  // 101 is a readable number, so the option parser lets it through and the command refuses it with
  // its own message.
  EXPECT_EQ(run("quantize", {"--strength", "101"}), BATCH_REFUSED);
  EXPECT_EQ(host.texts().back(), "Out of Range.");
}

TEST_F(BatchEditTest, PasteCopiesTheMarkedEventsOntoTheDestination) {
  set_notes(0, {note(0, 100)});
  ASSERT_EQ(run("paste", {"--tracks", "1", "--region", "1:1:0-1:4:479", "--destination", "3",
                          "--at", "3:1:0", "--repeats", "2"}),
            BATCH_DONE)
      << error;
  // The region is one bar of 1920 ticks, so the copies start at 3840, the start of bar 3, and at
  // 5760.
  EXPECT_EQ(times(2), (std::vector<uint32_t>{3840, 3940, 5760, 5860}));
}

TEST_F(BatchEditTest, MeterAndKeyOperationsChangeTheSong) {
  ASSERT_EQ(run("meter-add", {"--bar", "5", "--beats", "3", "--beat-unit", "4"}), BATCH_DONE);
  ASSERT_EQ(run("meter-edit", {"--bar", "5", "--beats", "6", "--beat-unit", "8"}), BATCH_DONE);
  // Two entries, the first meter and bar 5: the edit replaced the added entry instead of adding
  // another.
  ASSERT_EQ(song.metermap.size(), 2u);
  EXPECT_EQ(song.metermap[1].beat_unit, 8);
  EXPECT_EQ(run("meter", {"--beat-unit", "3"}), BATCH_USAGE);
  ASSERT_EQ(run("key", {"--key", "eb major / c minor"}), BATCH_DONE) << error;
  EXPECT_EQ(song.seqinfo.key, 10);
}

TEST(BatchOptionsTest, ParsesTracksPositionsAndRelations) {
  EXPECT_EQ(parse_tracks("1,3-5"), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(parse_tracks("all")->size(), 64u);
  // Tracks run from 1 to 64, so 0 and 65 fall just outside.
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
