// The null output and input: always there, take everything, play nothing. Input reaches it
// only through MxInjectInput.
#include "midimux/backends/backend.h"

namespace morvane::midimux {

namespace {

class NullBackend : public Backend {
 public:
  const char* kind() const override { return "null"; }
  bool available() const override { return true; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return "Null output"; }
  int input_count() const override { return 1; }
  std::string input_name(int) const override { return "Null input"; }
  bool send(int, const uint8_t*, size_t) override { return true; }
};

}  // namespace

std::unique_ptr<Backend> make_null_backend() {
  return std::make_unique<NullBackend>();
}

}  // namespace morvane::midimux
