// A new song's track settings, the selection, and value interpolation.
#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using TrackSettings = SongTest;

TEST_F(TrackSettings, ANewSongHasSixtyFourPlayingTracksWithCentredPan) {
  new_song(song);
  for (int t = 0; t < NUM_TRACKS; ++t) {
    const TrkInfo& k = song.trkinfo[t];
    // The one record is the end record, which an empty track still has.
    EXPECT_EQ(song.patinfo[t].num_events, 1u);
    EXPECT_EQ(k.status, STATUS_PLAY);
    EXPECT_EQ(k.pan, 64);
    // Links are numbered from 1 and a 0 ends the list, so each track starts linked to itself
    // alone.
    EXPECT_EQ(k.links[0], t + 1);
    EXPECT_EQ(k.links[1], 0);
    // The OR is 0 only if each of these fields is 0.
    EXPECT_EQ(k.chan | k.port | k.patch | k.mode | k.bank | k.pitch | k.volume | k.link_pos, 0);
    EXPECT_EQ(text_field(k.name), "");
  }
  EXPECT_FALSE(song.song_modified);
}

TEST_F(TrackSettings, SingleSelectedTrackIsTheCurrentTrackOnlyWhenAloneSelected) {
  song.cur_track = 2;
  for (TrkInfo& t : song.trkinfo) t.selected = 0;
  song.trkinfo[2].selected = 1;
  EXPECT_EQ(single_selected_track(song), 2);
  // Track 2 is still current and selected, but a second selection makes the answer -1.
  song.trkinfo[4].selected = 1;
  EXPECT_EQ(single_selected_track(song), -1);
}

TEST_F(TrackSettings, ATwentyCharacterNameFillsTheField) {
  set_text_field(song.trkinfo[0].name, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(text_field(song.trkinfo[0].name), "abcdefghijklmnopqrst");
  // The terminator sits at index 20, after the 20 characters kept from the 26.
  EXPECT_EQ(song.trkinfo[0].name[20], '\0');
  EXPECT_EQ(song.trkinfo[0].links[0], 1);
}

TEST(InterpolateValue, FollowsTheStraightLineWithTruncatedSteps) {
  struct Case {
    uint32_t t0, t1, t;
    int16_t v0, v1, expected;
  } cases[] = {
      {0, 100, 50, 0, 127, 63},      {0, 100, 50, 127, 0, 64},  {10, 10, 10, 5, 90, 5},
      {0, 3, 1, -8192, 8191, -2731}, {0, 100, 100, 20, 40, 40}, {0, 100, 0, 20, 40, 20},
  };
  // The truncated step is added to v0: halfway from 0 to 127 gives 63, but from 127 down to 0
  // gives 127 - 63 = 64. When t0 equals t1 the result is v0.
  for (const Case& c : cases)
    EXPECT_EQ(interpolate_value(c.t0, c.t1, c.t, c.v0, c.v1), c.expected)
        << c.t0 << ".." << c.t1 << " at " << c.t;
}

}  // namespace
}  // namespace morvane::song
