// The shared ring rules: empty when the indices meet, full when one byte is left, and a
// multi-byte message published only once it is all in.
#include "midimux/ring.h"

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

size_t Ring::free_space() const {
  return capacity() - 1 - used();
}

bool Ring::put(std::span<const uint8_t> bytes) {
  if (bytes.size() > free_space()) return false;
  size_t w = write_index() % capacity();
  for (uint8_t b : bytes) {
    data()[w] = b;
    w = wrap(w + 1);
  }
  store(header_->write_index, static_cast<uint16_t>(w));
  return true;
}

}  // namespace morvane::midimux
