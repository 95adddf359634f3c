// The recording driver double.
#include "testing/fake_driver.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace morvane::testing {

namespace {

// The driver's side of a queue write: all of the record or nothing, published at the end.
bool queue_record(MxBlockHeader* ring, const uint8_t (&bytes)[MX_QUEUE_RECORD_BYTES]) {
  std::atomic_ref<uint16_t> write(ring->write_index), read(ring->read_index);
  const uint32_t cap = ring->capacity;
  // Relaxed is enough here because this side alone moves the write index; the read index belongs
  // to the consumer and needs the acquire below.
  uint32_t w = write.load(std::memory_order_relaxed);
  // One byte stays unused, so that equal indices can only mean an empty ring. With capacity 16,
  // read 0 and write 10, the free space is (0 + 16 - 10 - 1) % 16 = 5, so an 8-byte record is
  // refused whole.
  if ((read.load(std::memory_order_acquire) + cap - w - 1) % cap < sizeof bytes) return false;
  for (uint8_t b : bytes) {
    MX_BLOCK_DATA(ring)[w] = b;
    w = (w + 1) % cap;
  }
  // The release store comes after the bytes, so a reader that acquires the new index also sees the
  // complete record.
  write.store(static_cast<uint16_t>(w), std::memory_order_release);
  return true;
}

}  // namespace

int FakeDriver::open(MxNotifyFn notify_fn, void* context, int kind, MxBlockHeader* input,
                     MxBlockHeader* output) {
  record("open", {kind});
  notify = notify_fn;
  notify_context = context;
  // The count goes up before the comparison, so the first call is 1 and a fail_open_call of 0
  // never matches.
  if (++open_calls == fail_open_call) return 0;
  // A value below MX_HANDLE_MIN is handed back as the result and not advanced, so later opens
  // return it too until the test changes it.
  if (open_result < MX_HANDLE_MIN) return open_result;
  handle_kinds[open_result] = kind;
  blocks[kind] = {input, output};
  return open_result++;
}

void FakeDriver::stop() {
  record("stop", {});
  if (models_running) params[MX_PARAM_RUNNING] = 0;
}

int32_t FakeDriver::get_param(int param) {
  const auto it = params.find(param);
  return it == params.end() ? 0 : it->second;
}

int FakeDriver::output_name(char* buffer26, int output_index) {
  std::snprintf(buffer26, 26, "Fake output %d", output_index + 1);
  return output_index;
}

int FakeDriver::set_tempo_map(int sequencer_handle, MxBlockHeader* block) {
  record("set_tempo_map", {sequencer_handle, block != nullptr});
  tempo_block = block;
  return 1;
}

int FakeDriver::start() {
  record("start", {});
  if (models_running && start_result) params[MX_PARAM_RUNNING] = 1;
  return start_result;
}

int FakeDriver::send(int handle, const uint8_t* message, int output_port) {
  if (sends_left <= 0) return 0;
  const int kind = handle_kinds[handle];
  // Only a sequencer handle with an output ring queues its message; other sends are just recorded.
  if (MxBlockHeader* queue = kind == MX_KIND_SEQUENCER ? blocks[kind].output : nullptr) {
    const uint8_t q[MX_QUEUE_RECORD_BYTES] = {message[0], static_cast<uint8_t>(output_port),
                                              message[1], message[2],
                                              message[3], message[4],
                                              message[5], message[6]};
    // A full ring refuses the send before sends_left, sent or calls change, so a refused message
    // leaves no trace in them.
    if (!queue_record(queue, q)) return 0;
  }
  --sends_left;
  const size_t n = kind == MX_KIND_DIRECT ? 3 : MX_QUEUE_RECORD_BYTES;
  std::vector<uint8_t> bytes(message, message + n);
  bytes.push_back(static_cast<uint8_t>(output_port));
  sent.push_back(std::move(bytes));
  record("send", {handle, output_port});
  return 1;
}

void FakeDriver::set_param(int param, int32_t value) {
  record("set_param", {param, value});
  params[param] = value;
}

std::vector<FakeDriver::Call> FakeDriver::calls_named(const std::string& name) const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.name == name) out.push_back(c);
  return out;
}

}  // namespace morvane::testing
