// Delivery of the ALSA client's output to each subscriber, checked against a small model of the
// kernel's per-client event pools.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <numeric>

#include "midimux/backends/alsa_delivery.h"

namespace morvane::midimux {
namespace {

// Receivers with a pool of a few chunks each; a pause lets every running one drain its pool.
struct FakeSequencer {
  // The members are ordered so that a test can name just the ones it changes, such as {.pool =
  // 200, .running = false}, and keep the defaults for the rest.
  struct Receiver {
    // The default of 1,048,576 chunks is more than any test here sends, so such a receiver never
    // reports busy.
    size_t pool = 1 << 20;  // chunks it holds before it is busy
    bool running = true;    // a stopped one never drains
    int error = 0;          // a fixed error for every chunk, when set
    size_t held = 0;
    std::vector<uint8_t> bytes;
    int chunks = 0;
  };
  std::map<int, Receiver> receivers;  // by client number
  int pauses = 0;

  // Follows the sequencer's convention of a byte count on success and a negative errno on failure.
  // The fixed error is tested before the pool, and both refusals return before anything is
  // recorded, so bytes and chunks hold accepted data only. A client that was never added makes
  // at() throw.
  int send(const SeqAddress& to, std::span<const uint8_t> chunk) {
    Receiver& r = receivers.at(to.client);
    if (r.error) return r.error;
    if (r.held >= r.pool) return -EAGAIN;
    ++r.held;
    ++r.chunks;
    r.bytes.insert(r.bytes.end(), chunk.begin(), chunk.end());
    return static_cast<int>(chunk.size());
  }
  // Stands in for the passing of time: pools drain here and nowhere else, so a full receiver stays
  // full until the delivery code pauses.
  void pause() {
    ++pauses;
    for (auto& [id, r] : receivers)
      if (r.running) r.held = 0;
  }
  // The returned function keeps a pointer to this object, which must therefore outlive it.
  ChunkSender sender() {
    return [this](const SeqAddress& a, std::span<const uint8_t> c) { return send(a, c); };
  }
  std::function<void()> pauser() {
    return [this] { pause(); };
  }
};

std::vector<Subscriber> subscribers_of(std::initializer_list<int> clients) {
  std::vector<Subscriber> s;
  for (int c : clients) s.push_back(Subscriber{{c, 0}});
  return s;
}

// The i % 128 keeps the inner bytes below 0x80, as SysEx data must be. n must be at least 2, or F0
// and F7 would not both fit.
std::vector<uint8_t> sysex_of(size_t n) {
  std::vector<uint8_t> m(n);
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8_t>(i % 128);
  m.front() = 0xF0;
  m.back() = 0xF7;
  return m;
}

// The sizes straddle the chunk limit: 256 bytes fit in one chunk, 257 need a second, and 20000 /
// 256 = 78.1 rounds up to 79. Joining the chunks again shows that no byte is lost, repeated or
// moved.
TEST(AlsaDelivery, SysexChunksCoverTheMessageInOrder) {
  const struct {
    size_t size, chunks;
  } cases[] = {{2, 1}, {256, 1}, {257, 2}, {1000, 4}, {20000, 79}};
  for (const auto& c : cases) {
    const auto message = sysex_of(c.size);
    const auto chunks = sysex_chunks(message);
    ASSERT_EQ(chunks.size(), c.chunks) << c.size;
    std::vector<uint8_t> joined;
    for (const auto& chunk : chunks) {
      EXPECT_LE(chunk.size(), SYSEX_CHUNK_BYTES);
      joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(joined, message) << c.size;
  }
}

// A cell of data takes 28 bytes, so 29 bytes start a second one and cost 1 + 2 = 3 cells. A full
// chunk starts 10 data cells, which makes 11 with the event's own.
TEST(AlsaDelivery, AChunkNeedsACellForTheEventAndOnePerStartedCellOfData) {
  EXPECT_EQ(sysex_cells(1), 2);
  EXPECT_EQ(sysex_cells(28), 2);
  EXPECT_EQ(sysex_cells(29), 3);
  EXPECT_EQ(sysex_cells(SYSEX_CHUNK_BYTES), 11);
}

TEST(AlsaDelivery, AStalledSubscriberNeitherDoublesNorDelaysTheOthers) {
  FakeSequencer seq;
  seq.receivers[128] = {};
  // It takes 200 notes and then stays full, since pause() does not drain a stopped receiver. It
  // sits between two healthy ones to show that those before and after it are unaffected.
  seq.receivers[129] = {.pool = 200, .running = false};
  seq.receivers[130] = {};
  auto subs = subscribers_of({128, 129, 130});
  const uint8_t note[3] = {0x90, 60, 100};
  // Delivery takes a message as a list of chunks; a note is a list of one.
  const std::vector<std::span<const uint8_t>> one{std::span<const uint8_t>(note)};
  uint64_t missed = 0;
  for (int i = 0; i < 1296; ++i)
    missed +=
        deliver_to_subscribers(subs, one, seq.sender(), seq.pauser(), BUSY_PATIENCE_PAUSES).missed;
  EXPECT_EQ(seq.receivers[128].chunks, 1296);
  EXPECT_EQ(seq.receivers[130].chunks, 1296);
  EXPECT_EQ(seq.receivers[129].chunks, 200);
  // Each message refused by the full subscriber counts once, however often it was tried: 1296 -
  // 200 = 1096.
  EXPECT_EQ(missed, 1296u - 200u);
  EXPECT_EQ(subs[1].missed, missed);
  EXPECT_TRUE(subs[1].stalled);
  // It was waited for once, when it first filled up, and never again.
  EXPECT_EQ(seq.pauses, BUSY_PATIENCE_PAUSES);

  // Woken up again, it takes the next message at the first try.
  seq.receivers[129].running = true;
  // Emptied by hand, because setting running alone drains nothing before the next pause.
  seq.receivers[129].held = 0;
  EXPECT_EQ(
      deliver_to_subscribers(subs, one, seq.sender(), seq.pauser(), BUSY_PATIENCE_PAUSES).missed,
      0u);
  EXPECT_FALSE(subs[1].stalled);
  EXPECT_EQ(seq.receivers[129].chunks, 201);
}

// The 79 chunks need at least five fills of an 18-chunk pool, so delivery has to pause at least
// four times and go on from the refused chunk. Starting over would repeat bytes, and giving up
// would count a miss.
TEST(AlsaDelivery, LargeSysexReachesASlowReaderWhole) {
  FakeSequencer seq;
  seq.receivers[128] = {.pool = 18};  // about 5,000 bytes of chunks at once
  auto subs = subscribers_of({128});
  const auto message = sysex_of(20000);
  const auto chunks = sysex_chunks(message);
  const DeliveryOutcome out =
      deliver_to_subscribers(subs, chunks, seq.sender(), seq.pauser(), SYSEX_PATIENCE_PAUSES);
  EXPECT_EQ(out.missed, 0u);
  EXPECT_EQ(seq.receivers[128].bytes, message);
  EXPECT_FALSE(subs[0].stalled);
}

// The 600 bytes make three chunks, yet missed is 1, because it counts messages per subscriber and
// not chunks. An error of this kind does not mark the subscriber as stalled, so the next message
// is tried as usual.
TEST(AlsaDelivery, AnErrorFailsOneMessageForOneSubscriberOnly) {
  FakeSequencer seq;
  seq.receivers[128] = {.error = -ENOMEM};
  seq.receivers[129] = {};
  auto subs = subscribers_of({128, 129});
  const auto message = sysex_of(600);
  const auto chunks = sysex_chunks(message);
  DeliveryOutcome out =
      deliver_to_subscribers(subs, chunks, seq.sender(), seq.pauser(), SYSEX_PATIENCE_PAUSES);
  EXPECT_EQ(out.missed, 1u);
  EXPECT_EQ(out.broken_error, 0);
  EXPECT_FALSE(subs[0].stalled);
  EXPECT_EQ(seq.receivers[129].bytes, message);

  seq.receivers[128].error = 0;
  out = deliver_to_subscribers(subs, chunks, seq.sender(), seq.pauser(), SYSEX_PATIENCE_PAUSES);
  EXPECT_EQ(out.missed, 0u);
  // The failed attempt left nothing in bytes, so exactly one copy of the message is expected.
  EXPECT_EQ(seq.receivers[128].bytes, message);
}

// A missing client only sets stale, and the subscribers after it are still served. A broken
// sequencer ends the delivery at once.
TEST(AlsaDelivery, AGoneSubscriberAsksForARefreshAndABrokenSequencerEndsTheOutput) {
  FakeSequencer seq;
  seq.receivers[128] = {.error = -ENOENT};
  seq.receivers[129] = {};
  auto subs = subscribers_of({128, 129});
  const uint8_t note[3] = {0x80, 60, 0};
  const std::vector<std::span<const uint8_t>> one{std::span<const uint8_t>(note)};
  DeliveryOutcome out =
      deliver_to_subscribers(subs, one, seq.sender(), seq.pauser(), BUSY_PATIENCE_PAUSES);
  EXPECT_TRUE(out.stale);
  EXPECT_EQ(out.broken_error, 0);
  EXPECT_EQ(seq.receivers[129].chunks, 1);

  seq.receivers[128].error = -EBADFD;
  out = deliver_to_subscribers(subs, one, seq.sender(), seq.pauser(), BUSY_PATIENCE_PAUSES);
  EXPECT_EQ(out.broken_error, -EBADFD);
  // Still 1 from the first delivery: client 128 comes first in the list, so its error stopped the
  // loop before 129 was reached.
  EXPECT_EQ(seq.receivers[129].chunks, 1);
}

TEST(AlsaDelivery, ErrorsAreSortedByWhatTheyMeanForTheOutput) {
  EXPECT_EQ(classify_send_error(-EAGAIN), SendError::Busy);
  // The classifier takes errors as send returns them, negated.
  for (int e : {ENOMEM, ENOSPC, EINVAL, EPERM, EMSGSIZE})
    EXPECT_EQ(classify_send_error(-e), SendError::Refused) << e;
  EXPECT_EQ(classify_send_error(-ENOENT), SendError::Gone);
  for (int e : {EBADFD, ENODEV, EIO, ENXIO})
    EXPECT_EQ(classify_send_error(-e), SendError::Broken) << e;
}

// State is matched by address and not by position: 129 moves from index 1 to 0 and keeps its flag
// and count, 128 is dropped, and 131 starts fresh. The result follows the order of the new list.
TEST(AlsaDelivery, RefreshedListsKeepTheStateOfSubscribersThatStay) {
  std::vector<Subscriber> old = subscribers_of({128, 129});
  old[1].stalled = true;
  old[1].missed = 7;
  const auto now = merge_subscribers(old, {{129, 0}, {131, 2}});
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].address, (SeqAddress{129, 0}));
  EXPECT_TRUE(now[0].stalled);
  EXPECT_EQ(now[0].missed, 7u);
  EXPECT_EQ(now[1].address, (SeqAddress{131, 2}));
  EXPECT_FALSE(now[1].stalled);
}

// An empty wanted name matches nothing, although a plain substring search would find it in every
// name.
TEST(AlsaDelivery, NamesMatchTheClientOrThePortInAnyCase) {
  const struct {
    const char *client, *port, *wanted;
    bool match;
  } cases[] = {
      {"FLUID Synth (1234)", "Synth input port (1234:0)", "fluid", true},
      {"FLUID Synth (1234)", "Synth input port (1234:0)", "INPUT PORT", true},
      {"Virtual Raw MIDI 0-0", "VirMIDI 0-0", "virmidi", true},
      {"Virtual Raw MIDI 0-0", "VirMIDI 0-0", "Raw MIDI", true},
      {"Midi Through", "Midi Through Port-0", "fluid", false},
      {"Midi Through", "Midi Through Port-0", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(name_matches(c.client, c.port, c.wanted), c.match) << c.client << " / " << c.wanted;
}

}  // namespace
}  // namespace morvane::midimux
