// RIFF/WAVE with one "fmt " and one "data" chunk, little-endian.
#include "midimux/backends/wav_writer.h"

#include <cstdio>
#include <cstring>

namespace morvane::midimux {

namespace {

// Samples go to a temporary file behind a placeholder header; finishing rewrites the header with
// the real size and renames the file into place. Calls run open, write, finish. A failed write is
// remembered, so finish then discards the file instead of publishing it.
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void header(uint8_t* h, int rate, int channels, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  put_u32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);
  put_u16(h + 22, static_cast<uint16_t>(channels));
  put_u32(h + 24, static_cast<uint32_t>(rate));
  put_u32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  put_u16(h + 32, static_cast<uint16_t>(channels * 2));
  put_u16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, data_bytes);
}

// The RIFF size field stores 36 plus the data bytes in 32 bits, so data beyond this would wrap it.
constexpr uint64_t WAV_LIMIT = 0xFFFFFFFFull - 36;

}  // namespace

WavWriter::~WavWriter() {
  abandon();
}

void WavWriter::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
}

bool WavWriter::open(const std::string& path, int sample_rate, int channels) {
  // Must come before temp_ changes, since it deletes an unfinished earlier file by that name.
  abandon();
  path_ = path;
  temp_ = path + ".part";
  channels_ = channels;
  data_bytes_ = 0;
  failed_ = false;
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) return false;
  uint8_t h[44];
  header(h, sample_rate, channels, 0);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
    abandon();
    return false;
  }
  rate_ = sample_rate;
  return true;
}

bool WavWriter::write(const int16_t* frames, size_t count) {
  if (!file_ || failed_) return false;
  const size_t bytes = count * static_cast<size_t>(channels_) * 2;
  if (data_bytes_ + bytes > WAV_LIMIT || std::fwrite(frames, 1, bytes, file_) != bytes) {
    failed_ = true;
    return false;
  }
  data_bytes_ += bytes;
  return true;
}

bool WavWriter::finish() {
  if (!file_) return false;
  uint8_t h[44];
  header(h, rate_, channels_, static_cast<uint32_t>(data_bytes_));
  // The flush brings out buffered write errors while the file can still be abandoned, before the
  // rename replaces an older one.
  const bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
                  std::fwrite(h, 1, sizeof h, file_) == sizeof h && std::fflush(file_) == 0;
  if (!ok) {
    abandon();
    return false;
  }
  std::fclose(file_);
  file_ = nullptr;
  if (std::rename(temp_.c_str(), path_.c_str()) == 0) return true;
  // abandon() would do nothing here because file_ is already null, so the temporary file is
  // removed directly.
  std::remove(temp_.c_str());
  return false;
}

}  // namespace morvane::midimux
