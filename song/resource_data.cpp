// Built-in binary resource tables. Each subsystem that keeps a table in resources/ adds it
// to RCDATA_TABLES.
#include "song/resource_data.h"

namespace morvane {

namespace {

struct RcData {
  std::string_view name;
  std::vector<uint8_t> bytes;
};

const std::vector<RcData>& rcdata_tables() {
  static const std::vector<RcData> tables = {
#include "key_tables.inc"
  };
  return tables;
}

}  // namespace

std::vector<uint8_t> builtin_rcdata(std::string_view name) {
  for (const RcData& t : rcdata_tables())
    if (t.name == name) return t.bytes;
  return {};
}

}  // namespace morvane
