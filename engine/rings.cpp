// Ring indices are published with release order after the bytes they cover and read with
// acquire order, so each side sees whole messages.
#include "engine/rings.h"

#include <atomic>
#include <new>

namespace morvane::engine {

namespace {

// atomic_ref needs a non-const object here, hence the cast; the word is only read.
uint16_t load(const uint16_t& word) {
  return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(word)).load(std::memory_order_acquire);
}

void store(uint16_t& word, uint16_t value) {
  std::atomic_ref<uint16_t>(word).store(value, std::memory_order_release);
}

// Keeps an index within 0 to capacity - 1: with a capacity of 8, index 7 is followed by 0.
uint16_t next_index(const MxBlockHeader* h, uint32_t i) {
  return static_cast<uint16_t>(i + 1 >= h->capacity ? 0 : i + 1);
}

}  // namespace

// Rounds up to whole 8-byte words, so 30 bytes take 4 words. The zero fill leaves both indices
// equal, which means an empty ring. A block held before is freed even when the new one cannot be
// had.
bool SharedBlock::allocate(size_t bytes, uint16_t capacity) {
  storage_.reset(new (std::nothrow) uint64_t[(bytes + 7) / 8]());
  if (!storage_) return false;
  header()->capacity = capacity;
  return true;
}

uint16_t ring_write_index(const MxBlockHeader* h) {
  return load(h->write_index);
}
uint16_t ring_read_index(const MxBlockHeader* h) {
  return load(h->read_index);
}

bool ring_empty(const MxBlockHeader* h) {
  return ring_write_index(h) == ring_read_index(h);
}

// Adding the capacity first keeps the unsigned difference from wrapping: capacity 16, write 2 and
// read 14 give 4 bytes used. The capacity must not be 0.
uint32_t ring_used(const MxBlockHeader* h) {
  const uint32_t cap = h->capacity;
  return (ring_write_index(h) + cap - ring_read_index(h)) % cap;
}

// The extra 1 is the byte left free: capacity 16, write 2 and read 14 give 11, which with the 4
// used makes 15.
uint32_t ring_free(const MxBlockHeader* h) {
  const uint32_t cap = h->capacity;
  return (ring_read_index(h) + cap - ring_write_index(h) - 1) % cap;
}

void ring_clear(MxBlockHeader* h) {
  store(h->read_index, 0);
  store(h->write_index, 0);
}

bool ring_write(MxBlockHeader* h, std::span<const uint8_t> message) {
  if (message.size() > ring_free(h)) return false;
  uint8_t* data = MX_BLOCK_DATA(h);
  uint32_t w = ring_write_index(h);
  for (uint8_t byte : message) {
    data[w] = byte;
    w = next_index(h, w);
  }
  store(h->write_index, static_cast<uint16_t>(w));
  return true;
}

bool ring_put(MxBlockHeader* h, uint8_t byte) {
  const uint16_t w = ring_write_index(h);
  const uint16_t next = next_index(h, w);
  // Filling the last byte would make the indices equal, and a full ring would then look empty.
  if (next == ring_read_index(h)) return false;
  MX_BLOCK_DATA(h)[w] = byte;
  store(h->write_index, next);
  return true;
}

bool ring_peek(const MxBlockHeader* h, uint8_t& byte) {
  const uint16_t r = ring_read_index(h);
  if (r == ring_write_index(h)) return false;
  byte = MX_BLOCK_DATA(const_cast<MxBlockHeader*>(h))[r];
  return true;
}

// Does not test for an empty ring, so call it only after ring_peek has returned true; otherwise
// the read index passes the write index and stale bytes count as waiting.
void ring_skip(MxBlockHeader* h) {
  store(h->read_index, next_index(h, ring_read_index(h)));
}

}  // namespace morvane::engine
