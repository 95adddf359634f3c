// What the driver and the synth's module share: the synth lives in libmidimux_synth.so, so
// that FluidSynth and the many libraries it pulls in are loaded only when the synth starts.
#pragma once

namespace morvane::midimux {

inline constexpr const char* SYNTH_OUTPUT_NAME = "Built-in synth";
inline constexpr const char* SYNTH_MODULE_NAME = "libmidimux_synth.so";
inline constexpr const char* SYNTH_MODULE_ENTRY = "midimux_synth_backend";

}  // namespace morvane::midimux
