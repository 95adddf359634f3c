// How the ALSA client hands one message to each subscriber of an output port: plain logic,
// apart from the sequencer calls it is given, so tests check it without a sound device.
//
// The kernel's own delivery to all subscribers returns the first subscriber's error after
// it has delivered to the others, so a retry would give the healthy ones the message twice.
// Each subscriber is therefore sent the message on its own, and what one of them misses is
// counted for it alone. A system exclusive message goes in chunks small enough for a
// receiver's event pool, each chunk waiting until the receiver has room for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace morvane::midimux {

// The bytes of one sysex event at most: a default user-space client takes about 5,000 bytes
// of events at once, and the raw MIDI buffers of hardware ports 4,096.
inline constexpr size_t SYSEX_CHUNK_BYTES = 256;

// The kernel keeps an event in cells of this size, a sysex event's data in as many more as it
// fills: a receiver whose pool has fewer free cells than a chunk needs would overflow, and
// overflowing makes the kernel drop everything that receiver had not read yet.
inline constexpr size_t EVENT_CELL_BYTES = 28;
int sysex_cells(size_t chunk_bytes);

// The message cut into pieces of at most chunk bytes (one piece for short messages).
std::vector<std::span<const uint8_t>> sysex_chunks(std::span<const uint8_t> message,
                                                   size_t chunk = SYSEX_CHUNK_BYTES);

// What an error of the sequencer says, for one subscriber and one message.
enum class SendError {
  Busy,     // the receiver's pool is full (-EAGAIN): it may drain
  Refused,  // this message does not fit or is not taken by this receiver: it alone fails
  Gone,     // the receiver left: its subscription is stale
  Broken,   // the sequencer itself fails: the output cannot go on
};
SendError classify_send_error(int negative_errno);

// Port names match by the client's name or the port's, in any case.
bool name_matches(const std::string& client_name, const std::string& port_name,
                  const std::string& wanted);

struct SeqAddress {
  int client = 0, port = 0;
  bool operator==(const SeqAddress&) const = default;
};

struct Subscriber {
  SeqAddress address;
  bool stalled = false;  // took nothing for a whole patience: later messages do not wait
  uint64_t missed = 0;   // messages it did not receive whole
};

// How long a busy receiver is waited for, in pauses without progress, before it counts as
// stalled: briefly for a channel message, longer for the chunks of a sysex message, which a
// slow reader takes at its own pace.
inline constexpr int BUSY_PATIENCE_PAUSES = 5;
inline constexpr int SYSEX_PATIENCE_PAUSES = 250;

struct DeliveryOutcome {
  uint64_t missed = 0;   // subscribers that did not get the message whole
  bool stale = false;    // a subscriber has gone: the list wants refreshing
  int broken_error = 0;  // nonzero: the sequencer failed with this error; the output is done
};

// Sends chunks to every subscriber in turn through send (0 or a negative errno); pause waits
// for a receiver to drain (about a millisecond). A subscriber that is busy is waited for up
// to patience pauses without progress; after that it is stalled, and gets one try per message
// until it takes one again.
using ChunkSender = std::function<int(const SeqAddress&, std::span<const uint8_t> chunk)>;
DeliveryOutcome deliver_to_subscribers(std::vector<Subscriber>& subscribers,
                                       std::span<const std::span<const uint8_t>> chunks,
                                       const ChunkSender& send, const std::function<void()>& pause,
                                       int patience);

// The same list after a fresh query: subscribers that stay keep their state.
std::vector<Subscriber> merge_subscribers(const std::vector<Subscriber>& old,
                                          const std::vector<SeqAddress>& now);

}  // namespace morvane::midimux
