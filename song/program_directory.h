// The program's directory: where the driver library, the resources, the instrument databases
// and the set-up files live. One helper for the whole program.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

// The folder of the running binary, or MORVANE_PROGRAM_DIR when that is set (for tests and
// runs from another folder); "." when neither can be found.
const std::string& program_directory();
// Sets it for the rest of the run (tests).
void set_program_directory(std::string directory);
// The directory joined with a file name.
std::string program_path(std::string_view name);

}  // namespace morvane
