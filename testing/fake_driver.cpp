// The recording driver double.
#include "testing/fake_driver.h"

#include <cstdio>
#include <cstring>

namespace morvane::testing {

int FakeDriver::open(MxNotifyFn notify_fn, void* context, int kind, MxBlockHeader*,
                     MxBlockHeader*) {
  record("open", {kind});
  notify = notify_fn;
  notify_context = context;
  if (open_result < MX_HANDLE_MIN) return open_result;
  handle_kinds[open_result] = kind;
  return open_result++;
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
  return start_result;
}

int FakeDriver::send(int handle, const uint8_t* message, int output_port) {
  if (sends_left <= 0) return 0;
  --sends_left;
  const size_t n = handle_kinds[handle] == MX_KIND_DIRECT ? 3 : MX_QUEUE_RECORD_BYTES;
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
