// The text dump of a song.
#include "song/song_dump.h"

#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using SongDump = SongTest;

TEST_F(SongDump, NewSongWithOneNote) {
  new_song(song);
  // The length 479 becomes a separate note-off at tick 479, the 000001DF in the dump below. The
  // count there is 2 because the end record at 1920 (00000780) is listed but not counted.
  ASSERT_EQ(insert_event(song, 0, make_event(0x90, 0, 60, 64), 479), 1);
  const std::string text = dump_song(song);
  EXPECT_EQ(text.substr(0, 32), "resolution 480\nseqinfo tempo 120");
  const std::string tail =
      "metermap 1 4 4\n"
      "conductor_count 4\n"
      "conductor F1 0 120\n"
      "conductor F2 0 4\n"
      "conductor F3 0 480\n"
      "conductor FC 0 0\n"
      "instrument_db \"instrmnt.db\"\n"
      "track 1\n  chan 0\n  port 0\n  status 1\n  patch 0\n  selected 1\n  mode 0\n"
      "  pan 64\n  bank 0\n  pitch 0\n  volume 0\n  name \"\"\n  links 1\n  link_pos 0\n"
      "  instrument \"\"\n  events 2\n"
      "  00000000 90 3C 40\n  000001DF 90 3C 00\n  00000780 FC\n";
  // Without this check a shorter text would make the subtraction below wrap round.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_NE(text.find("seqinfo rec_chans 1111111111111111\n"), std::string::npos);
  EXPECT_NE(text.find("seqinfo unused@86 " + std::string(64, '0') + "\n"), std::string::npos);
}

TEST_F(SongDump, QuotesTextsAndShowsSysexAndChangedTracks) {
  // The quote, the backslash and the control byte each come out as \x and two hex digits, so in
  // \x5cc the last c is the plain letter after the backslash.
  set_text_field(song.trkinfo[4].name, "a\"b\\c\x01");
  song.trkinfo[4].links[0] = 0;
  const uint8_t data[] = {0x41, 0x10, 0x42};
  Event sysex = make_event(SYSEX, 16);
  sysex.set_sysex_ref(song.sysex.build_from(data));
  // No chain is attached to this event, so its reference stays 0 and the dump shows length 0 with
  // no data.
  Event empty = make_event(SYSEX, 17);
  set_track(9, {sysex, empty});
  const std::string text = dump_song(song);
  EXPECT_NE(text.find("track 5\n"), std::string::npos);
  EXPECT_NE(text.find("  name \"a\\x22b\\x5cc\\x01\"\n  links -\n"), std::string::npos);
  EXPECT_NE(text.find("track 10\n"), std::string::npos);
  EXPECT_NE(text.find("  00000010 F0 3 411042\n  00000011 F0 0\n"), std::string::npos);
  // Track 2 was left alone, and such tracks are not dumped.
  EXPECT_EQ(text.find("track 2\n"), std::string::npos);
}

}  // namespace
}  // namespace morvane::song
