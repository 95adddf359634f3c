// Starting the built-in synth: its module is loaded from beside the code that loads it (the
// driver library, or a program the driver is linked into), else through the library path,
// and stays loaded for the life of the process. On the real clock the loading, the SoundFont
// and the audio device all happen on the synth's own starting thread, so that the driver is
// open at once; a render on the virtual clock needs the synth ready from the start.
#include <dlfcn.h>

#include <string>

#include "midimux/backends/background_start.h"
#include "midimux/backends/synth.h"

namespace morvane::midimux {

namespace {

constexpr const char* MODULE_NAME = "libmidimux_synth.so";

// The synth when its module cannot be loaded: there, and unavailable with the reason.
class MissingSynth : public Backend {
 public:
  explicit MissingSynth(std::string reason) : reason_(std::move(reason)) {}
  const char* kind() const override { return "synth"; }
  bool available() const override { return false; }
  std::string reason() const override { return reason_; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return SYNTH_OUTPUT_NAME; }
  bool send(int, const uint8_t*, size_t) override { return true; }

 private:
  std::string reason_;
};

std::string directory_of_this_code() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&directory_of_this_code), &info) || !info.dli_fname)
    return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entry point, or null with the reason in error.
SynthModuleEntry load_module(std::string& error) {
  void* module = dlopen((directory_of_this_code() + MODULE_NAME).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) module = dlopen(MODULE_NAME, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = std::string("cannot load ") + MODULE_NAME + ": " + dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<SynthModuleEntry>(dlsym(module, SYNTH_MODULE_ENTRY));
  if (!entry) error = std::string(MODULE_NAME) + " has no " + SYNTH_MODULE_ENTRY;
  return entry;
}

std::unique_ptr<Backend> start_synth(const Config& cfg, bool virtual_clock) {
  static std::string error;
  static const SynthModuleEntry entry = load_module(error);
  if (!entry) return std::make_unique<MissingSynth>(error);
  return std::unique_ptr<Backend>(entry(&cfg, virtual_clock ? 1 : 0));
}

}  // namespace

std::unique_ptr<Backend> make_synth_backend(const Config& cfg, bool virtual_clock) {
  if (virtual_clock) return start_synth(cfg, true);
  return start_in_background(
      {"synth", {SYNTH_OUTPUT_NAME}, [cfg] { return start_synth(cfg, false); }});
}

}  // namespace morvane::midimux
