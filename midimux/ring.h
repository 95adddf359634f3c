// A view of one shared block as a circular byte queue, with the index words accessed
// atomically: the producer publishes the write index with release order, the consumer reads
// it with acquire order, so neither side ever sees bytes the other has not finished.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "midimux/midimux.h"

namespace morvane::midimux {

class Ring {
 public:
  Ring() = default;
  explicit Ring(MxBlockHeader* header) : header_(header) {}

  bool valid() const { return header_ != nullptr && header_->capacity >= 16; }
  MxBlockHeader* header() const { return header_; }
  uint16_t capacity() const { return header_->capacity; }

  uint16_t write_index() const { return load(header_->write_index); }
  uint16_t read_index() const { return load(header_->read_index); }

  // Consumer side.
  size_t used() const;                // bytes waiting to be read
  uint8_t peek(size_t offset) const;  // the byte offset places after the read index
  void consume(size_t n);             // advance the read index past n bytes
  void drop_all();                    // read index = write index: the queue is empty

  // Producer side. put() writes all of bytes or nothing, publishing once after the last byte;
  // put_byte() publishes after the one byte. Both leave one byte free, as the ring rules ask.
  bool put(std::span<const uint8_t> bytes);
  bool put_byte(uint8_t byte) { return put(std::span<const uint8_t>(&byte, 1)); }

 private:
  static uint16_t load(uint16_t& word) {
    return std::atomic_ref<uint16_t>(word).load(std::memory_order_acquire);
  }
  static void store(uint16_t& word, uint16_t value) {
    std::atomic_ref<uint16_t>(word).store(value, std::memory_order_release);
  }
  uint8_t* data() const { return MX_BLOCK_DATA(header_); }
  size_t wrap(size_t index) const { return index % capacity(); }

  MxBlockHeader* header_ = nullptr;
};

}  // namespace morvane::midimux
