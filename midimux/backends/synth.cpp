// The built-in General MIDI synth: FluidSynth with a SoundFont, playing through FluidSynth's
// audio driver on the real clock, and rendering into a WAV file on the virtual clock. It is
// a module of its own, libmidimux_synth.so, loaded when the synth starts.
#include <fluidsynth.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "midimux/backends/alsa_quiet.h"
#include "midimux/backends/backend.h"
#include "midimux/backends/limiter.h"
#include "midimux/backends/synth.h"
#include "midimux/backends/wav_writer.h"

namespace morvane::midimux {

namespace {

// FluidSynth's log goes nowhere, except that its last error is kept to explain a failure.
// An error about audio while the audio driver runs means the device is gone (FluidSynth's
// audio thread then ends): the synth output is closed at its next message. ??? FluidSynth
// tells of a lost device only in its log, so this reads the log's words.
std::mutex g_log_mutex;
std::string g_last_error;
std::atomic<bool> g_audio_running{false};
std::atomic<bool> g_audio_failed{false};

void keep_error(int level, const char* message, void*) {
  if (level > FLUID_ERR || !message) return;
  std::lock_guard lock(g_log_mutex);
  g_last_error = message;
  if (g_audio_running && std::strstr(message, "udio")) g_audio_failed = true;
}

void quiet_fluidsynth() {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, keep_error, nullptr);
}

std::string last_error() {
  std::lock_guard lock(g_log_mutex);
  return g_last_error;
}

class SynthBackend : public Backend {
 public:
  SynthBackend(const Config& cfg, bool virtual_clock);
  ~SynthBackend() override;

  const char* kind() const override { return "synth"; }
  bool available() const override { return reason_.empty(); }
  std::string reason() const override { return reason_.empty() ? note_ : reason_; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return SYNTH_OUTPUT_NAME; }
  bool send(int, const uint8_t* bytes, size_t n) override;
  std::string failure_reason() const override { return "the audio device failed: " + last_error(); }
  void advance_to(int64_t now_ns) override;
  int render_wav(const char* path, int64_t now_ns) override;

 private:
  bool start_audio(const std::string& configured);
  void write_limited();

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* audio_ = nullptr;
  std::string reason_, note_;
  int rate_ = 44100;
  int64_t rendered_frames_ = 0;
  WavWriter wav_;
  std::optional<Limiter> limiter_;  // while rendering
  std::vector<float> buffer_;
  std::vector<int16_t> limited_;
};

SynthBackend::SynthBackend(const Config& cfg, bool virtual_clock) : rate_(cfg.sample_rate) {
  quiet_fluidsynth();
  if (access(cfg.soundfont.c_str(), R_OK) != 0) {
    reason_ = "no SoundFont at " + cfg.soundfont;
    return;
  }
  settings_ = new_fluid_settings();
  fluid_settings_setnum(settings_, "synth.gain", cfg.synth_gain);
  fluid_settings_setnum(settings_, "synth.sample-rate", rate_);
  synth_ = settings_ ? new_fluid_synth(settings_) : nullptr;
  if (!synth_) {
    reason_ = "FluidSynth could not start: " + last_error();
    return;
  }
  if (fluid_synth_sfload(synth_, cfg.soundfont.c_str(), 1) == FLUID_FAILED) {
    reason_ = "cannot load the SoundFont " + cfg.soundfont + ": " + last_error();
    return;
  }
  if (virtual_clock) {
    note_ = "renders on the virtual clock";
  } else if (!start_audio(cfg.audio_driver)) {
    reason_ = "no audio device: " +
              (cfg.audio_driver.empty() ? std::string("FluidSynth's default, pulseaudio and alsa")
                                        : cfg.audio_driver) +
              " could not start";
  }
}

// FluidSynth's own choice first (PulseAudio, which PipeWire also serves, on Debian), then
// ALSA directly; a configured driver is the only one tried.
bool SynthBackend::start_audio(const std::string& configured) {
  std::vector<std::string> drivers;
  if (configured.empty())
    drivers = {"", "pulseaudio", "alsa"};
  else
    drivers = {configured};
  for (const std::string& d : drivers) {
    if (!d.empty()) fluid_settings_setstr(settings_, "audio.driver", d.c_str());
    audio_ = new_fluid_audio_driver(settings_, synth_);
    if (audio_) {
      g_audio_failed = false;
      g_audio_running = true;
      char* name = nullptr;
      if (fluid_settings_dupstr(settings_, "audio.driver", &name) == FLUID_OK && name) {
        note_ = std::string("audio through ") + name;
        fluid_free(name);
      }
      return true;
    }
  }
  return false;
}

SynthBackend::~SynthBackend() {
  g_audio_running = false;
  if (audio_) delete_fluid_audio_driver(audio_);
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool SynthBackend::send(int, const uint8_t* b, size_t n) {
  if (audio_ && g_audio_failed) return false;
  if (!synth_ || n == 0) return true;
  const int ch = b[0] & 0x0F;
  const int d1 = n > 1 ? b[1] : 0, d2 = n > 2 ? b[2] : 0;
  switch (b[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, ch, d1);
      break;
    case 0x90:
      if (d2 == 0)
        fluid_synth_noteoff(synth_, ch, d1);
      else
        fluid_synth_noteon(synth_, ch, d1, d2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, ch, d1, d2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, ch, d1, d2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, ch, d1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, ch, d1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, ch, d1 | d2 << 7);
      break;
    case 0xF0:
      if (b[0] == 0xF0 && n >= 2)
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(b + 1),
                          static_cast<int>(n - (b[n - 1] == 0xF7 ? 2 : 1)), nullptr, nullptr,
                          nullptr, 0);
      break;
  }
  return true;
}

void SynthBackend::advance_to(int64_t now_ns) {
  if (!synth_ || !wav_.is_open()) return;
  const int64_t target =
      static_cast<int64_t>(static_cast<__int128>(now_ns) * rate_ / 1'000'000'000);
  constexpr int64_t CHUNK = 4096;
  buffer_.resize(CHUNK * 2);
  while (rendered_frames_ < target) {
    const int frames = static_cast<int>(std::min(CHUNK, target - rendered_frames_));
    fluid_synth_write_float(synth_, frames, buffer_.data(), 0, 2, buffer_.data(), 1, 2);
    limited_.clear();
    limiter_->process(buffer_.data(), static_cast<size_t>(frames), limited_);
    write_limited();
    rendered_frames_ += frames;
  }
}

void SynthBackend::write_limited() {
  wav_.write(limited_.data(), limited_.size() / 2);
}

// A render goes through the limiter, so that no song clips whatever the gain.
int SynthBackend::render_wav(const char* path, int64_t now_ns) {
  if (!synth_ || !available()) return 0;
  if (!path) {
    if (!wav_.is_open()) return 0;
    limited_.clear();
    limiter_->flush(limited_);
    write_limited();
    return wav_.finish() ? 1 : 0;
  }
  rendered_frames_ = static_cast<int64_t>(static_cast<__int128>(now_ns) * rate_ / 1'000'000'000);
  limiter_.emplace(rate_, 2);
  return wav_.open(path, rate_, 2) ? 1 : 0;
}

}  // namespace

}  // namespace morvane::midimux

// The module's one entry point (the driver loads it as a ModuleEntry). FluidSynth's ALSA audio
// driver may load libasound.
extern "C" __attribute__((visibility("default"))) morvane::midimux::Backend* midimux_synth_backend(
    const morvane::midimux::Config* cfg, int virtual_clock) {
  morvane::midimux::quiet_alsa_library();
  return new morvane::midimux::SynthBackend(*cfg, virtual_clock != 0);
}
