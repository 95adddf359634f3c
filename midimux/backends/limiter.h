// A look-ahead peak limiter for rendered sound: the synth's float frames in, 16-bit frames
// out that never reach full scale. Below the threshold the sound passes unchanged; a peak
// above it is met by a gain that ramps down over the look-ahead before it and rises again
// slowly after. The output is aligned with the input: the look-ahead delay is taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace morvane::midimux {

class Limiter {
 public:
  static constexpr float THRESHOLD = 0.97f;  // of full scale, about -0.26 dBFS

  Limiter(int sample_rate, int channels);
  // Appends to out the 16-bit frames that are ready, interleaved, as many as came in once
  // the look-ahead has filled.
  void process(const float* frames, size_t count, std::vector<int16_t>& out);
  // Appends the frames still held back (the look-ahead), as if silence followed.
  void flush(std::vector<int16_t>& out);

 private:
  void push(const float* frame, std::vector<int16_t>& out);

  int channels_;
  size_t lookahead_;          // frames
  float release_;             // per frame, the share of the way back to unity gain
  uint64_t pushed_ = 0;       // frames taken in
  std::vector<float> delay_;  // lookahead_ + 1 frames of the input, a ring
  struct Need {
    uint64_t frame;
    float gain;
  };
  std::deque<Need> minima_;    // the sliding minimum of the gains the frames need
  std::vector<float> window_;  // lookahead_ + 1 minima, a ring, summed into average_
  double sum_ = 0;
  float gain_ = 1;
};

}  // namespace morvane::midimux
