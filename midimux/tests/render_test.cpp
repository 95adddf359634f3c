// Rendering the built-in synth into a WAV file on the virtual clock: sound where notes play,
// silence where none do, and no file left behind by a render that was not finished.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

const char* SYNTH_CONFIG = "outputs = synth capture null\ninputs = null\n";

// Largest sample magnitude between two times, in a 16-bit stereo WAV file at 44100 Hz.
int peak(const std::vector<int16_t>& samples, double from_s, double to_s) {
  int p = 0;
  const size_t a = static_cast<size_t>(from_s * 44100) * 2;
  const size_t b = std::min(samples.size(), static_cast<size_t>(to_s * 44100) * 2);
  for (size_t i = a; i < b; ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
  return p;
}

std::vector<int16_t> read_wav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF") return {};
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

bool synth_open() {
  MxDeviceInfo info;
  return MxOutputInfo(0, &info) && info.state == MX_DEVICE_OPEN;
}

TEST(Render, TheWavIsSoundWhereNotesPlayAndSilentWhereNoneDo) {
  VirtualDriver d(SYNTH_CONFIG);
  if (!synth_open()) GTEST_SKIP() << "no SoundFont for the built-in synth";
  const std::string wav = d.dir + "/song.wav";
  ASSERT_EQ(MxRenderWav(wav.c_str()), 1);
  d.send(0xC0, 0, 0, 0);
  d.send(0x90, 960, 60, 110);  // 1.0 s
  d.send(0x90, 1440, 60, 0);   // 1.5 s
  d.send(0xFC, 1440);
  MxStart(0);
  d.advance_ms(6000);
  EXPECT_FALSE(std::filesystem::exists(wav));  // written beside it until finished
  ASSERT_EQ(MxRenderWav(nullptr), 1);
  const auto samples = read_wav(wav);
  ASSERT_EQ(samples.size(), 6u * 44100 * 2);
  EXPECT_LT(peak(samples, 0.0, 0.99), 64);
  EXPECT_GT(peak(samples, 1.01, 1.5), 1000);
  EXPECT_LT(peak(samples, 5.0, 6.0), 64);
}

TEST(Render, ARenderThatIsNotFinishedLeavesTheOldFileAlone) {
  std::string wav;
  {
    VirtualDriver d(SYNTH_CONFIG);
    if (!synth_open()) GTEST_SKIP() << "no SoundFont for the built-in synth";
    wav = std::filesystem::temp_directory_path() / "midimux-render-keep.wav";
    std::ofstream(wav) << "older file";
    ASSERT_EQ(MxRenderWav(wav.c_str()), 1);
    d.advance_ms(100);
  }  // closed without finishing
  std::ifstream f(wav);
  std::string text;
  std::getline(f, text);
  EXPECT_EQ(text, "older file");
  EXPECT_FALSE(std::filesystem::exists(wav + ".part"));
  std::filesystem::remove(wav);
}

TEST(Render, IsRefusedWithoutASynth) {
  VirtualDriver d;  // capture and null only
  EXPECT_EQ(MxRenderWav((d.dir + "/x.wav").c_str()), 0);
}

}  // namespace
}  // namespace morvane::midimux::testing
