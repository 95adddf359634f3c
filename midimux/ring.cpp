// The shared ring rules: empty when the indices meet, full when one byte is left, and a
// multi-byte message published only once it is all in.
#include "midimux/ring.h"

#include <algorithm>
#include <cstring>

namespace morvane::midimux {

size_t Ring::used() const {
  const size_t cap = capacity();
  const size_t w = write_index() % cap;
  const size_t r = read_index() % cap;
  return (w + cap - r) % cap;
}

uint8_t Ring::peek(size_t offset) const {
  return data()[wrap(read_index() + offset)];
}

void Ring::consume(size_t n) {
  store(header_->read_index, static_cast<uint16_t>(wrap(read_index() + n)));
}

void Ring::drop_all() {
  store(header_->read_index, write_index());
}

// Called for every queued record, so it reads each index once and copies in at most two runs.
bool Ring::put(std::span<const uint8_t> bytes) {
  const size_t cap = capacity();
  const size_t w = write_index() % cap;
  const size_t r = read_index() % cap;
  const size_t used = w >= r ? w - r : w + cap - r;
  if (bytes.size() > cap - 1 - used) return false;
  const size_t first = std::min(bytes.size(), cap - w);
  std::memcpy(data() + w, bytes.data(), first);
  std::memcpy(data(), bytes.data() + first, bytes.size() - first);
  store(header_->write_index, static_cast<uint16_t>((w + bytes.size()) % cap));
  return true;
}

}  // namespace morvane::midimux
