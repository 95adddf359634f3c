// System-exclusive data chains: the data of a sysex event, outside its record, in blocks of
// 512 bytes linked by 16-bit references (0 = none). Every sysex event owns its chain.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::song {

inline constexpr uint16_t SYSEX_BLOCK_BYTES = 512;

struct SysexBlock {
  uint8_t data[SYSEX_BLOCK_BYTES];
  uint16_t count;  // bytes used, 0-512
  uint16_t next;   // reference of the next block, 0 = last
};

class SysexStore {
 public:
  // Builds a chain from a byte source: next() gives the next byte, at_end() says whether the
  // source is exhausted. A byte with bit 7 set is stored but not counted and ends its block.
  // Returns 0 for a source that is at end from the start, or when no block can be had.
  template <class Next, class AtEnd>
  uint16_t build(Next&& next, AtEnd&& at_end);
  uint16_t build_from(std::span<const uint8_t> bytes);

  uint32_t length(uint16_t ref) const;
  template <class F>
  void for_each(uint16_t ref, F&& f) const;
  std::vector<uint8_t> bytes(uint16_t ref) const;
  uint16_t duplicate(uint16_t ref);
  void release(uint16_t ref);
  void clear();

  const SysexBlock& block(uint16_t ref) const { return blocks_[ref - 1]; }
  bool valid(uint16_t ref) const { return ref != 0 && ref <= blocks_.size(); }
  size_t blocks_in_use() const { return blocks_.size() - free_.size(); }

 private:
  uint16_t new_block();  // zero-filled; 0 when every reference is taken
  SysexBlock& at(uint16_t ref) { return blocks_[ref - 1]; }

  std::vector<SysexBlock> blocks_;
  std::vector<uint16_t> free_;
};

template <class Next, class AtEnd>
uint16_t SysexStore::build(Next&& next, AtEnd&& at_end) {
  uint16_t first = 0;
  uint16_t last = 0;
  while (!at_end()) {
    const uint16_t ref = new_block();
    if (ref == 0) {
      release(first);
      return 0;
    }
    if (last)
      at(last).next = ref;
    else
      first = ref;
    last = ref;
    SysexBlock& b = at(ref);
    uint16_t pos = 0;
    while (pos < SYSEX_BLOCK_BYTES && !at_end()) {
      const uint8_t byte = static_cast<uint8_t>(next());
      b.data[pos] = byte;
      if (byte & 0x80) break;
      b.count = ++pos;
    }
  }
  return first;
}

template <class F>
void SysexStore::for_each(uint16_t ref, F&& f) const {
  for (; valid(ref); ref = block(ref).next) {
    const SysexBlock& b = block(ref);
    for (uint16_t i = 0; i < b.count; ++i) f(b.data[i]);
  }
}

}  // namespace morvane::song
