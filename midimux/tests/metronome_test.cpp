// Lead-in and metronome clicks: on the beats of the meter, accented on beat 1, with the keys
// of the chosen sound, and the song held back until the lead-in is over.
#include <gtest/gtest.h>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

std::vector<CaptureLine> click_ons(VirtualDriver& d) {
  std::vector<CaptureLine> out;
  for (const CaptureLine& c : d.capture_of("click"))
    if (c.bytes.substr(0, 2) == "99" && c.bytes.substr(6) != "00") out.push_back(c);
  return out;
}

TEST(Metronome, ClicksOnEveryBeatWithTheAccentOnBeatOne) {
  VirtualDriver d;
  MxSetParam(MX_PARAM_BEATS, 3);
  MxSetParam(MX_PARAM_CLICK_ON, 1);
  MxSetParam(MX_PARAM_CLICK_ACCENT, 1);
  MxStart(0);
  d.advance_ms(3000);  // 120 BPM: beats at 0, 0.5, ... 3.0 s
  const auto clicks = click_ons(d);
  ASSERT_EQ(clicks.size(), 7u);
  for (size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_EQ(clicks[i].tick, 480 * i);
    EXPECT_EQ(clicks[i].scheduled_us, 500000 * static_cast<int64_t>(i));
    EXPECT_EQ(clicks[i].bytes, i % 3 == 0 ? "99-4C-7F" : "99-4D-5A") << i;
  }
  // Each click ends 50 ms later.
  const auto all = d.capture_of("click");
  EXPECT_EQ(all[1].bytes, "99-4C-00");
  EXPECT_EQ(all[1].scheduled_us, 50000);
}

TEST(Metronome, FollowsTheMeterChangesOfTheConductorAndThePcSpeakerSound) {
  VirtualDriver d;
  // 2/4 from tick 0, 3/8 (beats of 240 ticks) from tick 1920.
  d.set_conductor(
      {{0xF1, 0, 120}, {0xF2, 0, 2}, {0xF3, 0, 480}, {0xF2, 1920, 3}, {0xF3, 1920, 240}});
  d.use_tempo_map();
  MxSetParam(MX_PARAM_CLICK_SOUND, 2);
  MxSetParam(MX_PARAM_CLICK_ON, 1);
  MxStart(0);
  d.advance_ms(2750);  // tick 2640
  const auto clicks = click_ons(d);
  std::vector<uint32_t> ticks;
  std::vector<std::string> keys;
  for (const auto& c : clicks) ticks.push_back(c.tick), keys.push_back(c.bytes.substr(3, 2));
  EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 480, 960, 1440, 1920, 2160, 2400, 2640}));
  // Open triangle on beat 1, muted triangle otherwise.
  EXPECT_EQ(keys, (std::vector<std::string>{"51", "50", "51", "50", "51", "50", "50", "51"}));
}

TEST(Metronome, LeadInCountsBeatsBeforeTheSongStarts) {
  VirtualDriver d;
  d.send(0x90, 960, 60, 100);
  MxLocate(960);
  MxSetParam(MX_PARAM_LEADIN_ON, 1);
  MxSetParam(MX_PARAM_LEADIN_BEATS, 6);
  MxSetParam(MX_PARAM_CLICK_ACCENT, 1);
  d.send(0x90, 960, 60, 100);
  MxStart(0);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 1);
  d.advance_ms(2000);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 960);  // held during the lead-in
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 4 * 480);
  d.advance_ms(1500);
  const auto clicks = click_ons(d);
  ASSERT_EQ(clicks.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(clicks[i].scheduled_us, 500000 * static_cast<int64_t>(i));
    EXPECT_EQ(clicks[i].tick, 960u);
    // Six beats in 4/4 end at a bar line: the accent falls on the third.
    EXPECT_EQ(clicks[i].bytes.substr(3, 2), i == 2 ? "4C" : "4D") << i;
  }
  const auto counter = d.notices_of(MX_NOTIFY_COUNTER);
  ASSERT_EQ(counter.size(), 6u);
  EXPECT_EQ(counter[5].lparam, 5 * 480);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].scheduled_us, 3000000);
  EXPECT_TRUE(d.notices_of(MX_NOTIFY_POSITION).front().lparam >= 960);
}

}  // namespace
}  // namespace morvane::midimux::testing
