// Per-subscriber delivery of the ALSA client's output, its sysex chunks and port-name matching.
#include "midimux/backends/alsa_delivery.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace morvane::midimux {

namespace {

// Sends one message, already cut into chunks, to each subscriber in turn and notes who missed it.
// deliver_to_subscribers walks the list; deliver_one sends the chunks and uses classify_send_error
// to decide whether to wait, give up on this subscriber or stop altogether. The stalled flag and
// missed count live in the Subscriber, so they last from message to message, and merge_subscribers
// carries them into a refreshed list.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool contains_nocase(const std::string& hay, const std::string& needle) {
  return lower(hay).find(lower(needle)) != std::string::npos;
}

enum class Try { Taken, Missed, Stale, Broken };

// All chunks to one subscriber; waits while it is busy and was not stalled before.
Try deliver_one(Subscriber& s, std::span<const std::span<const uint8_t>> chunks,
                const ChunkSender& send, const std::function<void()>& pause, int patience,
                int& error) {
  for (const auto& chunk : chunks) {
    // The wait starts afresh for each chunk: with a patience of 5, three chunks can pause up to 15
    // times in all.
    int waited = 0;
    for (;;) {
      const int err = send(s.address, chunk);
      if (err >= 0) {
        // One accepted chunk is enough to give the subscriber its full patience back, even within
        // the same message.
        s.stalled = false;
        break;
      }
      switch (classify_send_error(err)) {
        case SendError::Busy:
          if (!s.stalled && waited < patience) {
            ++waited;
            pause();
            continue;
          }
          // Returning here leaves the remaining chunks unsent, so the receiver never gets later
          // chunks after a gap.
          s.stalled = true;
          return Try::Missed;
        case SendError::Refused:
          return Try::Missed;
        case SendError::Gone:
          return Try::Stale;
        case SendError::Broken:
          error = err;
          return Try::Broken;
      }
    }
  }
  return Try::Taken;
}

}  // namespace

int sysex_cells(size_t chunk_bytes) {
  // One cell for the event itself plus the data rounded up to whole cells: 256 bytes give 1 + 283
  // / 28 = 11.
  return 1 + static_cast<int>((chunk_bytes + EVENT_CELL_BYTES - 1) / EVENT_CELL_BYTES);
}

std::vector<std::span<const uint8_t>> sysex_chunks(std::span<const uint8_t> message, size_t chunk) {
  std::vector<std::span<const uint8_t>> out;
  // chunk must be above 0 or the loop would not advance. 600 bytes at 256 give pieces of 256, 256
  // and 88. The pieces point into message, which must outlive them.
  for (size_t at = 0; at < message.size(); at += chunk)
    out.push_back(message.subspan(at, std::min(chunk, message.size() - at)));
  return out;
}

SendError classify_send_error(int negative_errno) {
  switch (-negative_errno) {
    case EAGAIN:
      return SendError::Busy;
    case ENOMEM:
    case ENOSPC:
    case EINVAL:
    case EPERM:
    case EMSGSIZE:
      return SendError::Refused;
    case ENOENT:
      return SendError::Gone;
    default:
      return SendError::Broken;
  }
}

bool name_matches(const std::string& client_name, const std::string& port_name,
                  const std::string& wanted) {
  // An empty name is ruled out first because find would locate it in any string and so match every
  // port.
  return !wanted.empty() &&
         (contains_nocase(client_name, wanted) || contains_nocase(port_name, wanted));
}

DeliveryOutcome deliver_to_subscribers(std::vector<Subscriber>& subscribers,
                                       std::span<const std::span<const uint8_t>> chunks,
                                       const ChunkSender& send, const std::function<void()>& pause,
                                       int patience) {
  DeliveryOutcome outcome;
  for (Subscriber& s : subscribers) {
    switch (deliver_one(s, chunks, send, pause, patience, outcome.broken_error)) {
      case Try::Taken:
        break;
      case Try::Missed:
        ++s.missed;
        ++outcome.missed;
        break;
      case Try::Stale:
        outcome.stale = true;
        break;
      case Try::Broken:
        // The walk ends here: later subscribers are not tried, and their missed counts do not
        // rise.
        return outcome;
    }
  }
  return outcome;
}

std::vector<Subscriber> merge_subscribers(const std::vector<Subscriber>& old,
                                          const std::vector<SeqAddress>& now) {
  std::vector<Subscriber> merged;
  merged.reserve(now.size());
  for (const SeqAddress& a : now) {
    auto it =
        std::find_if(old.begin(), old.end(), [&](const Subscriber& s) { return s.address == a; });
    // The order follows the new query. A newcomer starts unstalled with nothing missed, and an old
    // address absent from now is dropped with its counts.
    merged.push_back(it != old.end() ? *it : Subscriber{a});
  }
  return merged;
}

}  // namespace morvane::midimux
