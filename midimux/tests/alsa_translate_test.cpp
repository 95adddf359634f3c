// The translation between MIDI bytes and ALSA sequencer events, both ways, checked without a
// sound device.
#include <gtest/gtest.h>

#include "midimux/backends/alsa_translate.h"

namespace morvane::midimux {
namespace {

// The note-on with velocity 0 (0x9F, 127, 0) has to come back as a note-on and not turn into a
// note-off. The three bends cover the centre and both ends of the range, where an error in the
// signed conversion would show.
TEST(AlsaTranslate, ChannelMessagesRoundTrip) {
  const std::vector<std::vector<uint8_t>> messages = {
      {0x90, 60, 100}, {0x85, 61, 64}, {0xA2, 62, 10},     {0xB9, 7, 127}, {0xC3, 5},
      {0xDF, 90},      {0xE0, 0, 64},  {0xE1, 0x7F, 0x7F}, {0xE2, 0, 0},   {0x9F, 127, 0}};
  for (const auto& m : messages) {
    snd_seq_event_t ev;
    ASSERT_TRUE(midi_to_alsa(m.data(), m.size(), ev));
    std::vector<uint8_t> back;
    alsa_to_midi(ev, back);
    EXPECT_EQ(back, m);
  }
}

TEST(AlsaTranslate, SyncMessagesRoundTripAsAlsasOwnEvents) {
  const struct {
    std::vector<uint8_t> bytes;
    snd_seq_event_type_t type;
  } cases[] = {{{0xF8}, SND_SEQ_EVENT_CLOCK},
               {{0xFA}, SND_SEQ_EVENT_START},
               {{0xFB}, SND_SEQ_EVENT_CONTINUE},
               {{0xFC}, SND_SEQ_EVENT_STOP},
               {{0xF2, 0x10, 0x02}, SND_SEQ_EVENT_SONGPOS},
               {{0xF1, 0x73}, SND_SEQ_EVENT_QFRAME}};
  for (const auto& c : cases) {
    snd_seq_event_t ev;
    ASSERT_TRUE(midi_to_alsa(c.bytes.data(), c.bytes.size(), ev));
    EXPECT_EQ(ev.type, c.type);
    std::vector<uint8_t> back;
    alsa_to_midi(ev, back);
    EXPECT_EQ(back, c.bytes);
  }
  snd_seq_event_t ev;
  // The low seven bits come first: 0x10 + 0x02 * 128 = 16 + 256 = 272.
  const uint8_t spp[3] = {0xF2, 0x10, 0x02};  // sixteenth 272
  ASSERT_TRUE(midi_to_alsa(spp, 3, ev));
  EXPECT_EQ(ev.data.control.value, 272);
}

TEST(AlsaTranslate, EventFieldsAreWhatOtherProgramsExpect) {
  snd_seq_event_t ev;
  // MIDI's centre is 0 + 64 * 128 = 8192, while ALSA counts bends from -8192 to 8191 around zero,
  // so the event must hold 0.
  const uint8_t bend[3] = {0xE4, 0, 64};  // centre
  ASSERT_TRUE(midi_to_alsa(bend, 3, ev));
  EXPECT_EQ(ev.type, SND_SEQ_EVENT_PITCHBEND);
  EXPECT_EQ(ev.data.control.channel, 4);
  EXPECT_EQ(ev.data.control.value, 0);
  const uint8_t note[3] = {0x93, 60, 100};
  ASSERT_TRUE(midi_to_alsa(note, 3, ev));
  EXPECT_EQ(ev.type, SND_SEQ_EVENT_NOTEON);
  EXPECT_EQ(ev.data.note.channel, 3);
  EXPECT_EQ(ev.data.note.note, 60);
  EXPECT_EQ(ev.data.note.velocity, 100);
}

// A SysEx event carries a length and a pointer to its data, so the array has to stay alive until
// the event has been translated back.
TEST(AlsaTranslate, SysexPassesWholeAndOtherEventsGiveNothing) {
  const uint8_t sysex[5] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
  snd_seq_event_t ev;
  ASSERT_TRUE(midi_to_alsa(sysex, 5, ev));
  EXPECT_EQ(ev.type, SND_SEQ_EVENT_SYSEX);
  std::vector<uint8_t> back;
  alsa_to_midi(ev, back);
  EXPECT_EQ(back, std::vector<uint8_t>(sysex, sysex + 5));

  // Active sensing is not translated, and a note-on without its velocity is refused by its length
  // instead of being read past its end.
  const uint8_t sensing = 0xFE, short_note[2] = {0x90, 60};
  EXPECT_FALSE(midi_to_alsa(&sensing, 1, ev));
  EXPECT_FALSE(midi_to_alsa(short_note, 2, ev));
  // The event still holds the SysEx type and data from above; clearing it leaves nothing of them
  // behind the new type.
  snd_seq_ev_clear(&ev);
  ev.type = SND_SEQ_EVENT_PORT_SUBSCRIBED;
  // Emptied first, so that the last check cannot be confused by the SysEx bytes.
  back.clear();
  alsa_to_midi(ev, back);
  EXPECT_TRUE(back.empty());
}

}  // namespace
}  // namespace morvane::midimux
