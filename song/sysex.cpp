// System-exclusive data chains.
#include "song/sysex.h"

#include <cstring>

namespace morvane::song {

// Takes the reference released last, or else appends a block: block n sits at index n - 1, so the
// new size is the new reference. 65535 blocks use up the 16-bit range, as 0 means none.
uint16_t SysexStore::new_block() {
  uint16_t ref;
  if (!free_.empty()) {
    ref = free_.back();
    free_.pop_back();
  } else {
    if (blocks_.size() >= 0xFFFF) return 0;
    blocks_.emplace_back();
    ref = static_cast<uint16_t>(blocks_.size());
  }
  std::memset(&at(ref), 0, sizeof(SysexBlock));
  return ref;
}

uint16_t SysexStore::build_from(std::span<const uint8_t> bytes) {
  size_t i = 0;
  return build([&] { return bytes[i++]; }, [&] { return i >= bytes.size(); });
}

uint32_t SysexStore::length(uint16_t ref) const {
  uint32_t total = 0;
  for (; valid(ref); ref = block(ref).next) total += block(ref).count;
  return total;
}

std::vector<uint8_t> SysexStore::bytes(uint16_t ref) const {
  std::vector<uint8_t> out;
  out.reserve(length(ref));
  for_each(ref, [&](uint8_t b) { out.push_back(b); });
  return out;
}

uint16_t SysexStore::duplicate(uint16_t ref) {
  uint16_t first = 0;
  uint16_t last = 0;
  for (; valid(ref); ref = block(ref).next) {
    const uint16_t copy = new_block();
    if (copy == 0) {
      release(first);
      return 0;
    }
    at(copy) = block(ref);
    // The copied block still links to the source's next block; without this the duplicate could
    // run on into the source chain.
    at(copy).next = 0;
    if (last)
      at(last).next = copy;
    else
      first = copy;
    last = copy;
  }
  return first;
}

// A released reference still passes valid(), which checks only the range, so the caller must drop
// it; releasing it twice would list it as free twice.
void SysexStore::release(uint16_t ref) {
  while (valid(ref)) {
    const uint16_t next = block(ref).next;
    at(ref).next = 0;
    free_.push_back(ref);
    ref = next;
  }
}

void SysexStore::clear() {
  blocks_.clear();
  free_.clear();
}

}  // namespace morvane::song
