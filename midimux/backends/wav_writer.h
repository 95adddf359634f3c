// A 16-bit PCM WAV file written beside its final name and renamed over it only when it is
// complete, so a failed render never destroys an older file of that name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace morvane::midimux {

class WavWriter {
 public:
  ~WavWriter();
  bool open(const std::string& path, int sample_rate, int channels);
  bool write(const int16_t* frames, size_t count);  // count frames of all channels
  bool finish();                                    // sizes patched, file renamed into place
  bool is_open() const { return file_ != nullptr; }

 private:
  void abandon();
  std::string path_, temp_;
  FILE* file_ = nullptr;
  int channels_ = 2;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
  int rate_ = 44100;
};

}  // namespace morvane::midimux
