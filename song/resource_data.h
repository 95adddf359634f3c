// The built-in copy of the resources' binary tables (key tables and the like), for hosts
// that have no resource bundle: the command line tool and the tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

// The table of that name, or an empty one.
std::vector<uint8_t> builtin_rcdata(std::string_view name);

}  // namespace morvane
