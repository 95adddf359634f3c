// The MIDI header read for a preview: the verdict of each kind of header, and no message.
#include "files/smf_reader.h"
#include "files/tests/test_support.h"

namespace morvane::files::test {
namespace {

TEST(MidiHeaderPeek, TellsReadableHeadersWithoutAMessage) {
  struct Case {
    Bytes bytes;
    bool readable, found;
    uint16_t format;
  };
  const Case cases[] = {
      {cat({header(1, 2, 480), chunk(end_of_track())}), true, true, 1},
      {header(2, 1, 480), false, true, 2},
      {header(0, 1, 0xE728), false, true, 0},
      {Bytes{'M', 'T', 'h', 'd', 0, 0}, false, false, 0},
      {Bytes{'R', 'I', 'F', 'F'}, false, false, 0},
  };
  for (const Case& c : cases) {
    MidiFileHeader h;
    EXPECT_EQ(peek_midi_header(c.bytes, h), c.readable);
    EXPECT_EQ(h.found, c.found);
    EXPECT_EQ(h.format, c.format);
  }
}

}  // namespace
}  // namespace morvane::files::test
