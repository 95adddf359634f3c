// The devices that live in modules of their own: the built-in synth, and the ALSA sequencer
// client. On the real clock each loads and starts on its own starting thread, so that the
// driver is open at once.
#include "midimux/backends/alsa_module.h"
#include "midimux/backends/module.h"
#include "midimux/backends/synth.h"

namespace morvane::midimux {

std::unique_ptr<Backend> make_synth_backend(const Config& cfg, bool virtual_clock) {
  return make_module_backend(
      {{"synth", {SYNTH_OUTPUT_NAME}, {}}, SYNTH_MODULE_NAME, SYNTH_MODULE_ENTRY}, cfg,
      virtual_clock);
}

ModuleDevice alsa_module_device(const Config& cfg) {
  ModuleDevice device{
      {"alsa", {}, {alsa_input_name(cfg.alsa_client_name)}}, ALSA_MODULE_NAME, ALSA_MODULE_ENTRY};
  for (int i = 0; i < cfg.alsa_outputs; ++i)
    device.names.outputs.push_back(alsa_output_name(cfg.alsa_client_name, i));
  return device;
}

std::unique_ptr<Backend> make_alsa_backend(const Config& cfg, bool virtual_clock) {
  return make_module_backend(alsa_module_device(cfg), cfg, virtual_clock);
}

}  // namespace morvane::midimux
