// Note bookkeeping and the input byte-stream parser.
#include "midimux/notes.h"

#include "midimux/midi_bytes.h"

namespace morvane::midimux {

void NoteTracker::track(int port, const uint8_t* b, size_t n) {
  if (port < 0 || static_cast<size_t>(port) >= sounding_.size() || n < 3) return;
  const uint8_t kind = b[0] & 0xF0;
  if (kind != 0x80 && kind != 0x90) return;
  // Channel and key share one index: channel 2, key 60 is slot 2 * 128 + 60 = 316.
  uint8_t& count = sounding_[port][(b[0] & 0x0F) * 128 + (b[1] & 0x7F)];
  // A note-on with velocity 0 counts as a note-off. Starts of the same key add up, and the count
  // stops at 255 because wrapping to 0 would forget sounding notes.
  if (kind == 0x90 && b[2] > 0) {
    if (count < 255) ++count;
  } else if (count > 0) {
    --count;
  }
}

void NoteTracker::end_all(const std::function<void(int, uint8_t, uint8_t)>& end) {
  for (size_t port = 0; port < sounding_.size(); ++port) {
    for (size_t i = 0; i < sounding_[port].size(); ++i) {
      // A key started twice gets two ends, for receivers that count starts.
      for (uint8_t c = sounding_[port][i]; c > 0; --c)
        end(static_cast<int>(port), static_cast<uint8_t>(0x80 | (i / 128)),
            static_cast<uint8_t>(i % 128));
      sounding_[port][i] = 0;
    }
  }
}

void MidiParser::start(uint8_t status, const Sink& sink) {
  message_.assign(1, status);
  expected_ = static_cast<size_t>(data_bytes(status));
  // A system status (0xF0 and up) cancels running status; a channel status becomes the new one.
  running_ = status < 0xF0 ? status : 0;
  if (expected_ == 0) {
    sink(message_.data(), 1);
    message_.clear();
  }
}

int MidiParser::feed(const uint8_t* bytes, size_t n, const Sink& sink) {
  int dropped = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 0xF8) {  // real-time bytes may come between any two bytes
      sink(&b, 1);
      continue;
    }
    if (in_sysex_) {
      if (b < 0x80) {
        if (message_.size() < SYSEX_LIMIT)
          message_.push_back(b);
        else
          sysex_overflow_ = true;
        continue;
      }
      in_sysex_ = false;
      if (b == 0xF7 && !sysex_overflow_) {
        message_.push_back(0xF7);
        sink(message_.data(), message_.size());
        message_.clear();
        continue;
      }
      // Reached by an overlong message's 0xF7 or by another status cutting the message short. That
      // other status falls through and begins its own message.
      ++dropped;
      message_.clear();
      if (b == 0xF7) continue;
    }
    if (b == 0xF0) {
      message_.assign(1, 0xF0);
      in_sysex_ = true;
      sysex_overflow_ = false;
      running_ = 0;
      continue;
    }
    if (b >= 0x80) {
      if (b != 0xF7) start(b, sink);
      continue;
    }
    // Running status: after 90 3C 40, the bytes 3E 40 alone give 90 3E 40.
    if (message_.empty()) {
      if (!running_) continue;  // a data byte with no status to belong to
      message_.assign(1, running_);
      expected_ = static_cast<size_t>(data_bytes(running_));
    }
    message_.push_back(b);
    if (message_.size() == expected_ + 1) {
      sink(message_.data(), message_.size());
      message_.clear();
    }
  }
  return dropped;
}

}  // namespace morvane::midimux
