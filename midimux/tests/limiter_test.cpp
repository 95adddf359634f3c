// The render's limiter: quiet sound passes sample for sample and in time, a peak above full
// scale comes out below it with no jump in gain, and every frame that goes in comes out.
#include <gtest/gtest.h>

#include <cmath>

#include "midimux/backends/limiter.h"

namespace morvane::midimux {
namespace {

constexpr int RATE = 44100;

// Stereo frames of a sine of the given amplitude, then silence.
std::vector<float> tone(float amplitude, size_t frames, size_t silence) {
  std::vector<float> v;
  for (size_t i = 0; i < frames + silence; ++i) {
    const float x = i < frames ? amplitude * static_cast<float>(std::sin(i * 0.05)) : 0.0f;
    v.push_back(x);
    v.push_back(-x);
  }
  return v;
}

std::vector<int16_t> limited(const std::vector<float>& in, size_t chunk) {
  Limiter limiter(RATE, 2);
  std::vector<int16_t> out;
  for (size_t at = 0; at < in.size() / 2; at += chunk)
    limiter.process(in.data() + at * 2, std::min(chunk, in.size() / 2 - at), out);
  limiter.flush(out);
  return out;
}

TEST(Limiter, QuietSoundPassesUnchangedAndInTime) {
  const std::vector<float> in = tone(0.5f, 5000, 1000);
  for (const size_t chunk : {size_t{1}, size_t{4096}}) {
    const std::vector<int16_t> out = limited(in, chunk);
    ASSERT_EQ(out.size(), in.size()) << chunk;
    for (size_t i = 0; i < in.size(); ++i)
      ASSERT_EQ(out[i], static_cast<int16_t>(std::lrint(in[i] * 32767.0f))) << i;
  }
}

TEST(Limiter, PeaksAboveFullScaleStayBelowItWithoutAJumpInGain) {
  std::vector<float> in = tone(0.5f, 20000, 0);
  const std::vector<float> loud = tone(3.0f, 4000, 0);  // a burst six times louder
  const std::vector<float> after = tone(0.5f, 20000, 0);
  in.insert(in.end(), loud.begin(), loud.end());
  in.insert(in.end(), after.begin(), after.end());
  const std::vector<int16_t> out = limited(in, 512);
  ASSERT_EQ(out.size(), in.size());
  int peak = 0;
  double last_gain = 1, largest_step = 0;  // the change in gain from one frame to the next
  size_t last = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    if (std::fabs(in[i]) < 0.1f) continue;
    const double gain = out[i] / (in[i] * 32767.0);
    largest_step = std::max(largest_step, std::fabs(gain - last_gain) / ((i - last) / 2.0));
    last_gain = gain;
    last = i;
  }
  EXPECT_LE(peak, static_cast<int>(Limiter::THRESHOLD * 32767) + 1);
  EXPECT_GT(peak, 30000);  // limited, not muted
  EXPECT_LT(largest_step, 0.005);
  EXPECT_NEAR(last_gain, 1.0, 0.01);  // 0.45 s after the burst the gain is back within 1%
}

}  // namespace
}  // namespace morvane::midimux
