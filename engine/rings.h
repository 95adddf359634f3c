// The shared blocks the program hands to the driver, and the program side of their rings:
// circular byte queues over the data area with one byte always left free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "midimux/midimux.h"

namespace morvane::engine {

// One shared block: the 14-byte header and its data area, at a stable address.
class SharedBlock {
 public:
  // Zero-filled; header capacity, 0, 0. False when the memory cannot be had.
  bool allocate(size_t bytes, uint16_t capacity);
  void release() { storage_.reset(); }
  MxBlockHeader* header() { return reinterpret_cast<MxBlockHeader*>(storage_.get()); }
  explicit operator bool() const { return storage_ != nullptr; }

 private:
  std::unique_ptr<uint64_t[]> storage_;
};

// Header indices, read and written as atomics: the driver touches them from its own thread.
uint16_t ring_write_index(const MxBlockHeader* h);
uint16_t ring_read_index(const MxBlockHeader* h);
bool ring_empty(const MxBlockHeader* h);
// Bytes written and not yet read.
uint32_t ring_used(const MxBlockHeader* h);
// Bytes that can still be written (capacity - 1 when empty).
uint32_t ring_free(const MxBlockHeader* h);
// Both indices back to 0; only while the other side is not reading.
void ring_clear(MxBlockHeader* h);

// Writes a whole message or nothing; the driver sees it only after its last byte.
bool ring_write(MxBlockHeader* h, std::span<const uint8_t> message);
// Writes one byte and publishes it at once (streamed system exclusive data).
bool ring_put(MxBlockHeader* h, uint8_t byte);

// Consumer side of the input ring.
bool ring_peek(const MxBlockHeader* h, uint8_t& byte);
void ring_skip(MxBlockHeader* h);

}  // namespace morvane::engine
