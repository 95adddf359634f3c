// Cut, copy, paste, clear and delete through the private clipboard.
#include "song/CUTPASTE.h"

#include <filesystem>

#include "song/regions.h"
#include "song/tests/song_fixture.h"
#include "song/undo.h"

namespace morvane::song {
namespace {

Event on(uint32_t t, uint8_t pitch = 60) {
  return make_event(0x90, t, pitch, 100);
}
// A note-off is written here as a note-on with velocity 0, so both ends of a note share status
// 0x90 and only the velocity tells them apart.
Event off(uint32_t t, uint8_t pitch = 60) {
  return make_event(0x90, t, pitch, 0);
}

class ClipboardTest : public SongTest {
 protected:
  // Leaves out the end record, so the expected lists hold music only; a test that cares about the
  // track's end reads track(t).back() itself.
  std::vector<uint32_t> times(int t) const {
    std::vector<uint32_t> out;
    for (const Event& e : track(t))
      if (!e.is_end()) out.push_back(uint32_t{e.time});
    return out;
  }
  // Sets the flags directly and leaves cur_track alone, unlike select_only, so several tracks can
  // be selected at once and cur_track may be an unselected one.
  void only_selected(std::initializer_list<int> tracks) {
    for (auto& info : song.trkinfo) info.selected = 0;
    for (int t : tracks) song.trkinfo[t].selected = 1;
  }
  Clipboard clip;
  EventFilter filter;
};

// Times count from the region's start: 1000 - 960 = 40. A bar is 1920 ticks, so the region's end
// at 2879 rounds up to 3840, and 3840 - 960 gives 2880. The note-off at 4000 lies outside the
// region but comes along with its note, at 3040, which is past the clip's length.
TEST_F(ClipboardTest, CopyMakesTimesRelativeAndRoundsTheLengthToABar) {
  set_track(0, {on(1000), off(1100), on(2800, 62), off(4000, 62)});
  add_region(song, 960, 2879);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  EXPECT_EQ(clip.clip_length, 2880u);
  std::vector<uint32_t> copied;
  for (const Event& e : clip.track_slots[0].events) copied.push_back(uint32_t{e.time});
  EXPECT_EQ(copied, (std::vector<uint32_t>{40, 140, 1840, 3040}));  // the last note whole
  EXPECT_TRUE(clip.clipboard_has_data());
  // Copying must leave no mark behind on the source events, or a later step that works on marked
  // events could take them too.
  for (const Event& e : track(0)) EXPECT_FALSE(e.is_marked());
}

// The note-off at 1000 lies inside the region but belongs to the note at 0, so taking it would
// leave that note sounding. Only the pair at 1100 and 1200 is copied and removed.
TEST_F(ClipboardTest, ANoteOffWhoseNoteStartsBeforeTheRegionIsNeitherCopiedNorRemoved) {
  set_track(0, {on(0), off(1000), on(1100, 62), off(1200, 62)});
  add_region(song, 960, 2000);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  EXPECT_EQ(clip.track_slots[0].events.size(), 2u);
  ASSERT_EQ(remove_marked(song, filter, false), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 1000}));
}

// The track holds only notes, so a control change filter lets nothing through. The command still
// returns 1; the warning is what tells the user, and the notes must stay.
TEST_F(ClipboardTest, CopyingNothingWarnsAndCutRemovesNothing) {
  set_track(0, {on(0), off(10)});
  filter.kind = FILTER_CONTROL_CHANGE;
  ASSERT_EQ(cut_command(song, clip, filter, nullptr), 1);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{
                "Warning, nothing was copied. Check the Event Filter for proper setting. "}));
  EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 10}));
}

// The clip is 1920 long, so three copies start at 1920, 3840 and 5760. Merging moves nothing: the
// controller at 2000 ends up between the first copy's note-on at 1920 and its note-off at 2020.
TEST_F(ClipboardTest, PasteWithRepeatsMergesCopiesOneClipLengthApart) {
  set_track(0, {on(0), off(100)});
  add_region(song, 0, 1919);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  ASSERT_EQ(clip.clip_length, 1920u);
  set_track(1, {make_event(0xB0, 2000, 7, 1), make_event(0xB0, 9000, 7, 2)}, 9600);
  only_selected({1});
  ASSERT_EQ(paste_clipboard(song, clip, 1920, true, 3), 1);
  EXPECT_EQ(times(1), (std::vector<uint32_t>{1920, 2000, 2020, 3840, 3940, 5760, 5860, 9000}));
}

// Two copies of 1920 ticks open a gap of 3840, so the controller at 3000 moves to 6840. The
// note-off at 2100 is past the insert point, yet stays put because its note starts at 1800; moving
// it would stretch the note by the whole gap.
TEST_F(ClipboardTest, PasteInsertingMovesLaterEventsAndKeepsCrossingNotesWhole) {
  set_track(0, {on(0), off(100)});
  add_region(song, 0, 1919);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  set_track(1, {on(1800, 70), off(2100, 70), make_event(0xB0, 3000, 7, 1)}, 3840);
  only_selected({1});
  ASSERT_EQ(paste_clipboard(song, clip, 1920, false, 2), 1);
  EXPECT_EQ(times(1), (std::vector<uint32_t>{1800, 1920, 2020, 2100, 3840, 3940, 6840}));
}

// The paste asks for inserting, but the track ends at 1920, just where the clip lands, so there is
// nothing to move. The end record goes to 3840, one clip length further.
TEST_F(ClipboardTest, PastingAtOrAfterATracksEndAlwaysMerges) {
  set_track(0, {on(0), off(100)});
  add_region(song, 0, 1919);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  set_track(1, {on(0, 70), off(50, 70)}, 1920);
  only_selected({1});
  ASSERT_EQ(paste_clipboard(song, clip, 1920, false, 1), 1);
  EXPECT_EQ(times(1), (std::vector<uint32_t>{0, 50, 1920, 2020}));
  EXPECT_EQ(uint32_t{track(1).back().time}, 3840u);
}

// Slots keep the spacing of the source tracks. Tracks 2 and 4 are two apart, so pasting from track
// 9 fills 9 and 11; track 10 stays empty.
TEST_F(ClipboardTest, SlotsGoToTracksCountedFromTheFirstSelectedTrack) {
  set_track(2, {on(0), off(10)});
  set_track(4, {on(5, 62), off(15, 62)});
  only_selected({2, 4});
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  only_selected({9});
  ASSERT_EQ(paste_clipboard(song, clip, 0, true, 1), 1);
  EXPECT_EQ(times(9), (std::vector<uint32_t>{0, 10}));
  EXPECT_EQ(times(11), (std::vector<uint32_t>{5, 15}));
  EXPECT_EQ(times(10), (std::vector<uint32_t>{}));
}

TEST_F(ClipboardTest, ACopyToTheEndOfTimeIsAsLongAsWhatItHolds) {
  set_track(0, {on(2000), off(2100), on(2500, 62), off(4000, 62)});
  mark_to_end(song, 1920);
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  EXPECT_EQ(clip.clip_length, 5760u - 1920u);  // 4000 rounds up to bar 4 at 5760
  only_selected({1});
  ASSERT_EQ(paste_clipboard(song, clip, 0, true, 2), 1);
  EXPECT_EQ(times(1).size(), 8u);
  // The second copy starts one clip length in, at 3840, and the last note-off stands at 4000 -
  // 1920 = 2080 within the clip.
  EXPECT_EQ(times(1).back(), 3840u + 2080u);
  // A paste whose records would pass the last tick beeps and changes nothing.
  EXPECT_EQ(paste_clipboard(song, clip, 0xFFFFFC00, true, 1), 0);
  // 0xFFFFFC00 leaves 1023 ticks up to the largest 32-bit time, while the clip reaches 2080, so
  // its last time would wrap around to a small one.
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(times(1).size(), 8u);
}

TEST_F(ClipboardTest, PasteRefusesAnEmptyClipboardAndTheEventLimit) {
  EXPECT_EQ(paste_clipboard(song, clip, 0, true, 1), 0);
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Nothing to Paste."}));
  set_track(0, {on(0), off(10)});
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  const uint32_t before = song.patinfo[0].num_events;
  // The clip's two events 64000 times over make 128000 records. The refusal must come before the
  // track is touched, which the unchanged count confirms.
  EXPECT_EQ(paste_clipboard(song, clip, 0, true, 64000), 0);
  EXPECT_EQ(host.texts().back(), "Too many events.");
  EXPECT_EQ(song.patinfo[0].num_events, before);
}

// The region spans 3839 - 1920 + 1 = 1920 ticks, so the note at 3840 moves to 1920 and its end
// from 4000 to 2080. The gap closes by the region's length, not by the length of the note removed.
TEST_F(ClipboardTest, DeleteClosesTheGapByTheWholeRegion) {
  set_track(0, {on(1000), off(1100), on(2000, 62), off(2100, 62), on(3840, 64), off(4000, 64)});
  add_region(song, 1920, 3839);
  ASSERT_EQ(delete_command(song, filter, nullptr), 1);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{1000, 1100, 1920, 2080}));
}

// What stays inside the region (a note-off whose note starts before it, an event the filter
// keeps) stays at its time, and the music moved back past it is sorted in around it.
TEST_F(ClipboardTest, DeleteLeavesTheTrackInTimeOrder) {
  // The region is 320 ticks long, so the last note moves from 8000 and 8100 to 7680 and 7780. That
  // puts its start before the controller kept at 7700, and its end before the note-off kept at
  // 7795.
  set_track(0, {on(7000), make_event(0xB0, 7700, 7, 90), off(7795), on(8000, 62), off(8100, 62)});
  add_region(song, 7680, 7999);
  filter.kind = FILTER_NOTES;
  ASSERT_EQ(delete_command(song, filter, nullptr), 1);
  const auto after = track(0);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(times(0), (std::vector<uint32_t>{7000, 7680, 7700, 7780, 7795}));
  EXPECT_EQ(after[1], on(7680, 62));
  EXPECT_EQ(after[4], off(7795));
  EXPECT_EQ(uint32_t{after[5].time}, 9600u);  // the end moves to the bar after the last event
}

// The last argument asks for the gap to be closed, which is refused with two regions. The note
// lies outside both, so the message and the 0 show the refusal, not its unchanged times alone.
TEST_F(ClipboardTest, DeleteWithTwoRegionsChangesNothing) {
  set_track(0, {on(1000), off(1100)});
  add_region(song, 0, 10);
  add_region(song, 500, 600);
  EXPECT_EQ(remove_marked(song, filter, true), 0);
  EXPECT_EQ(host.texts(),
            (std::vector<std::string>{"Can't delete hole when more than one region is defined"}));
  EXPECT_EQ(times(0), (std::vector<uint32_t>{1000, 1100}));
}

// new_song clears the sysex store, so the clipboard has to hold the bytes themselves and not
// references into it. Two copies of two events then need four separate chains.
TEST_F(ClipboardTest, SysexDataSurvivesANewSongAndEachPasteOwnsItsOwnCopy) {
  const std::vector<uint8_t> first = {0x43, 0x10, 0x4C, 0x00}, second = {0x41, 0x7F};
  Event a = make_event(SYSEX, 0), b = make_event(SYSEX, 10);
  a.set_sysex_ref(song.sysex.build_from(first));
  b.set_sysex_ref(song.sysex.build_from(second));
  set_track(0, {a, on(5), b, off(20)});
  ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
  new_song(song);
  ASSERT_EQ(paste_clipboard(song, clip, 0, true, 2), 1);
  std::vector<std::vector<uint8_t>> data;
  std::vector<uint16_t> refs;
  for (const Event& e : track(0)) {
    if (!e.is_sysex()) continue;
    data.push_back(song.sysex.bytes(e.sysex_ref()));
    refs.push_back(e.sysex_ref());
  }
  EXPECT_EQ(data, (std::vector<std::vector<uint8_t>>{first, first, second, second}));
  // std::unique finds only neighbouring duplicates, hence the sort. Getting the end back means no
  // two events share a chain, so releasing one can't take another's data.
  std::sort(refs.begin(), refs.end());
  EXPECT_EQ(std::unique(refs.begin(), refs.end()), refs.end());
}

TEST_F(ClipboardTest, UndoTakesBackACutAndAPaste) {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-clip-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on pattern holds the name of the
  // directory it made.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  {
    // The inner block destroys the UndoFile before the directory it works in is removed.
    UndoFile undo(pattern);
    set_track(0, {on(0), off(100), on(2000, 62), off(2100, 62)}, 3840);
    const auto before = track(0);
    add_region(song, 0, 1919);
    ASSERT_EQ(cut_command(song, clip, filter, &undo), 1);
    EXPECT_EQ(times(0), (std::vector<uint32_t>{2000, 2100}));
    EXPECT_EQ(undo.undo_name(), "Cut");
    ASSERT_EQ(undo.undo_restore(song), 1);
    EXPECT_EQ(track(0), before);
    ASSERT_EQ(paste_command(song, clip, 0, false, 1, &undo), 1);
    // The undo gave the track back but left the clipboard filled, so this paste still has the cut
    // note. Inserting 1920 ticks at 0 moves the old events from 0, 100, 2000 and 2100 to 1920,
    // 2020, 3920 and 4020.
    EXPECT_EQ(times(0), (std::vector<uint32_t>{0, 100, 1920, 2020, 3920, 4020}));
    ASSERT_EQ(undo.undo_restore(song), 1);
    EXPECT_EQ(track(0), before);
  }
  std::filesystem::remove_all(pattern);
}

// Slots after the first land on tracks counted from the first selected one, selected or
// not; Undo gives every track the paste changed back, and leaves the others as they are.
TEST_F(ClipboardTest, UndoOfAPasteGivesBackTracksPastTheSelection) {
  // Copying tracks 3 and 5 gives slots two apart, so a paste at track 10 also changes track 12,
  // which isn't selected. An undo that saved only the selected tracks would lose the old contents
  // of 12.
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-clip-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  {
    UndoFile undo(pattern);
    set_track(3, {on(0), off(100)});
    set_track(5, {on(0, 64), off(50, 64)});
    only_selected({3, 5});
    ASSERT_EQ(copy_to_clipboard(song, clip, filter), 1);
    set_track(10, {on(1000, 70), off(1100, 70)});
    set_track(12, {on(2000, 72), off(2100, 72)});
    set_track(13, {on(10, 40), off(20, 40)});
    set_text_field(song.trkinfo[12].name, "Strings");
    only_selected({10});
    const auto ten = track(10), twelve = track(12), thirteen = track(13);
    ASSERT_EQ(paste_command(song, clip, 0, true, 1, &undo), 1);
    ASSERT_EQ(times(12), (std::vector<uint32_t>{0, 50, 2000, 2100}));
    song.trkinfo[13].selected = 1;  // chosen after the paste: not part of the undo
    clear_track(song, 13);
    ASSERT_EQ(undo.undo_restore(song), 1);
    EXPECT_EQ(track(10), ten);
    EXPECT_EQ(track(12), twelve);
    EXPECT_EQ(text_field(song.trkinfo[12].name), "Strings");
    EXPECT_EQ(song.trkinfo[10].selected, 1);
    EXPECT_EQ(song.trkinfo[12].selected, 0);
    EXPECT_EQ(song.trkinfo[13].selected, 1);
    // Still only the end record: the undo must not bring back what was cleared on a track the
    // paste never touched.
    EXPECT_EQ(song.patinfo[13].num_events, 1u);
    EXPECT_NE(track(13), thirteen);
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace morvane::song
