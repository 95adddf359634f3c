// The built-in General MIDI alsa.
#include "midimux/backends/backend.h"

namespace morvane::midimux {

namespace {

class UnavailableAlsa : public Backend {
 public:
  const char* kind() const override { return "alsa"; }
  bool available() const override { return false; }
  std::string reason() const override { return "not built"; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return "Morvane out 1"; }
  bool send(int, const uint8_t*, size_t) override { return true; }
};

}  // namespace

std::unique_ptr<Backend> make_alsa_backend(const Config&) {
  return std::make_unique<UnavailableAlsa>();
}

}  // namespace morvane::midimux
