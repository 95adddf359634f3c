// Each frame needs a gain of at most THRESHOLD / its peak. The gain applied to frame t is the
// average, over the look-ahead L, of the sliding minimum of those needs over the L frames that
// follow: every frame of that average saw the peak at t, so the gain at a peak is never above
// what the peak needs, and it ramps there over L frames instead of jumping. After a peak the
// gain comes back up no faster than the release allows.
#include "midimux/backends/limiter.h"

#include <algorithm>
#include <cmath>

namespace morvane::midimux {

namespace {

constexpr double LOOKAHEAD_S = 0.005;
constexpr double RELEASE_S = 0.1;

}  // namespace

Limiter::Limiter(int sample_rate, int channels)
    : channels_(channels),
      lookahead_(std::max<size_t>(1, static_cast<size_t>(sample_rate * LOOKAHEAD_S))),
      release_(static_cast<float>(1 - std::exp(-1 / (sample_rate * RELEASE_S)))),
      delay_((lookahead_ + 1) * static_cast<size_t>(channels), 0.0f),
      window_(lookahead_ + 1, 1.0f),
      sum_(static_cast<double>(lookahead_ + 1)) {}

void Limiter::process(const float* frames, size_t count, std::vector<int16_t>& out) {
  for (size_t i = 0; i < count; ++i) push(frames + i * static_cast<size_t>(channels_), out);
}

void Limiter::flush(std::vector<int16_t>& out) {
  const std::vector<float> silence(static_cast<size_t>(channels_), 0.0f);
  for (size_t i = 0; i < lookahead_; ++i) push(silence.data(), out);
}

void Limiter::push(const float* frame, std::vector<int16_t>& out) {
  const size_t n = lookahead_ + 1;
  const uint64_t t = pushed_++;
  float peak = 0;
  for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
  std::copy(frame, frame + channels_, delay_.begin() + static_cast<long>((t % n) * channels_));
  const float need = peak > THRESHOLD ? THRESHOLD / peak : 1.0f;
  while (!minima_.empty() && minima_.back().gain >= need) minima_.pop_back();
  minima_.push_back({t, need});
  while (minima_.front().frame + lookahead_ < t) minima_.pop_front();
  // minima_.front() is the least need of frames t-L..t: the minimum that frame t-L sees.
  sum_ += minima_.front().gain - window_[t % n];
  window_[t % n] = minima_.front().gain;
  if (t < lookahead_) return;  // frame t-L is not yet in the delay line's past
  const uint64_t at = t - lookahead_;
  const float average = static_cast<float>(sum_ / static_cast<double>(n));
  gain_ = std::min(average, gain_ + (1 - gain_) * release_);
  const float* x = delay_.data() + (at % n) * static_cast<size_t>(channels_);
  for (int c = 0; c < channels_; ++c) {
    const float y = std::clamp(x[c] * gain_, -1.0f, 1.0f) * 32767.0f;
    out.push_back(static_cast<int16_t>(std::lrint(y)));
  }
}

}  // namespace morvane::midimux
