// The driver as a loaded library: libmidimux.so opened by name, first beside the program,
// then through the library path, with every entry point looked up by name.
#pragma once

#include <memory>
#include <string>

#include "midimux/driver.hpp"

namespace morvane::engine {

// Null when the library or one of its entry points cannot be found; error then says why.
std::shared_ptr<Driver> load_driver_library(std::string* error = nullptr);

// The folder of the running program (from /proc/self/exe), empty when it cannot be read.
std::string program_directory();

}  // namespace morvane::engine
