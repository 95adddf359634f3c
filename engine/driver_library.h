// The driver as a loaded library: libmidimux.so opened by name, first beside the program,
// then through the library path, with every entry point looked up by name.
#pragma once

#include <memory>
#include <string>

#include "midimux/driver.hpp"

namespace morvane::engine {

// Null when the library or one of its entry points cannot be found; error then says why.
std::shared_ptr<Driver> load_driver_library(std::string* error = nullptr);
// The same from one file only.
std::shared_ptr<Driver> load_driver_library_at(const std::string& path,
                                               std::string* error = nullptr);

// The driver's entry points beyond the classic ones (virtual clock, capture, rendering,
// injected input), looked up in a loaded library; each is null when the library lacks it.
struct DriverExtras {
  decltype(&MxSetConfigPath) set_config_path = nullptr;
  decltype(&MxUseVirtualClock) use_virtual_clock = nullptr;
  decltype(&MxAdvanceClock) advance_clock = nullptr;
  decltype(&MxClockNowUs) clock_now_us = nullptr;
  decltype(&MxSetCapturePath) set_capture_path = nullptr;
  decltype(&MxRenderWav) render_wav = nullptr;
  decltype(&MxInjectInput) inject_input = nullptr;
  decltype(&MxOutputInfo) output_info = nullptr;
  decltype(&MxInputInfo) input_info = nullptr;
  decltype(&MxGetStatistics) get_statistics = nullptr;
  decltype(&MxDeferDeviceStarts) defer_device_starts = nullptr;
  decltype(&MxBeginDeviceStarts) begin_device_starts = nullptr;
};
// False when driver is not a loaded library.
bool driver_extras(Driver& driver, DriverExtras& extras);

// Begins the loaded library's held-back device starts; nothing for another driver.
void begin_device_starts(Driver& driver);

}  // namespace morvane::engine
