// The driver's set-up and tear-down, its ports, its thread and the delivery of notifications.
#include "midimux/core.h"

#include <pthread.h>
#include <algorithm>

#include <cstring>
#include <semaphore>

namespace morvane::midimux {

namespace {

// Maps a name from the configured lists to a backend. Any kind not matched here falls through to
// the null backend, so the result is never a null pointer. A capture backend gets its path later,
// from set_capture_path, because the header written with it names the outputs.
std::unique_ptr<Backend> make_backend(const Config& cfg, bool virtual_clock,
                                      const std::string& kind) {
  if (kind == "synth") return make_synth_backend(cfg, virtual_clock);
  if (kind == "alsa") return make_alsa_backend(cfg, virtual_clock);
  if (kind == "capture") return std::make_unique<CaptureBackend>(std::string());
  return make_null_backend();
}

// Copies at most size - 1 bytes and always terminates dst: a 32-byte field keeps the first 31
// bytes of a longer name. size must be at least 1, since size - 1 would wrap round for 0.
void copy_text(char* dst, size_t size, const std::string& src) {
  const size_t n = std::min(size - 1, src.size());
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The number of rounds in a row that advance() spends at one instant before it gives up on them,
// so that work which keeps falling due at the same time cannot hold it in its loop.
constexpr int64_t VIRTUAL_SAME_TIME_LIMIT = 10000;

}  // namespace

Core::Core(const Config& config, int config_errors, bool virtual_clock, BackendFactory factory,
           DeviceStarts starts)
    : cfg_(config), virtual_(virtual_clock) {
  if (virtual_)
    clock_ = std::make_unique<VirtualClock>();
  else
    clock_ = std::make_unique<RealClock>();
  Stats::bump(stats_.config_errors, config_errors);
  // Comes before the NoteTracker, which is sized by the number of outputs, and before start_input,
  // whose callbacks search inputs_.
  build_devices(std::move(factory));
  notes_ = NoteTracker(outputs_.size());
  tempo_map_.set_constant(tempo_);
  meter_map_.set_constant(beats_, beat_ticks_);
  // A backend knows its inputs only by local number; the callback finds the driver-wide index by
  // matching backend and local number. It captures b.get(), not b, because the loop variable is
  // gone by the time a message comes.
  for (auto& b : backends_)
    b->start_input([this, backend = b.get()](int local, const uint8_t* bytes, size_t n) {
      for (size_t i = 0; i < inputs_.size(); ++i)
        if (inputs_[i].backend == backend && inputs_[i].local == local)
          on_input(static_cast<int>(i), bytes, n);
    });
  if (!virtual_) {
    std::binary_semaphore tuned{0};
    thread_ = std::thread([this, &tuned] {
      pthread_setname_np(pthread_self(), "midimux-clock");
      realtime_granted_ = tune_timing_thread(cfg_.realtime);
      tuned.release();
      thread_main();
    });
    tuned.acquire();  // so that what the thread was granted is known from the open on
  }
  if (starts == DeviceStarts::AtOpen) begin_device_starts();
}

void Core::begin_device_starts() {
  for (auto& b : backends_) b->begin_start();
}

Core::~Core() {
  {
    // The lock is scoped to end before the join below: the driver thread needs m_ to see quit_ and
    // leave its loop.
    std::lock_guard lock(m_);
    if (running_) end_run(clock_->now_ns(), position_tick(clock_->now_ns()));
    quit_ = true;
  }
  if (thread_.joinable()) {
    sleeper_.wake();
    thread_.join();
  }
  // capture_ only points into backends_, so it is flushed before the owners are cleared.
  if (capture_) capture_->flush();
  backends_.clear();
}

// Each kind is looked up by its kind() before one is made, so a kind named in both lists, as alsa
// is by default, can serve its outputs and inputs from one backend. The order of the lists, and of
// the ports within a backend, gives the indexes that programs use.
void Core::build_devices(BackendFactory factory) {
  auto backend_of = [&](const std::string& kind) -> Backend* {
    for (auto& b : backends_)
      if (kind == b->kind()) return b.get();
    auto made = factory ? factory(kind) : nullptr;
    if (!made) made = make_backend(cfg_, virtual_, kind);
    made->count_misses_in(&stats_.subscriber_missed);
    backends_.push_back(std::move(made));
    return backends_.back().get();
  };
  for (const std::string& kind : cfg_.outputs) {
    Backend* b = backend_of(kind);
    // The cast is unchecked: a factory that answers for "capture" must return a CaptureBackend.
    if (kind == "capture") capture_ = static_cast<CaptureBackend*>(b);
    if (kind == "synth") synth_ = b;
    for (int i = 0; i < b->output_count(); ++i)
      outputs_.push_back(
          {b, i, b->available() ? MX_DEVICE_OPEN : MX_DEVICE_UNAVAILABLE, b->reason()});
  }
  for (const std::string& kind : cfg_.inputs) {
    Backend* b = backend_of(kind);
    for (int i = 0; i < b->input_count(); ++i) inputs_.push_back(InputSlot{b, i});
  }
  if (capture_ && virtual_) capture_->set_origin(0);  // the virtual time is the run's time
  // Done last because set_capture_path writes the name of each entry of outputs_ into the header.
  if (capture_ && !cfg_.capture_path.empty()) set_capture_path(cfg_.capture_path.c_str());
}

// Devices that start in the background are waited for by whatever first needs to know how
// they went: a device list, or the start of a run, which should not play to a synth still
// loading its sounds. One that failed then becomes unavailable, as if it had failed at once.
void Core::settle_devices() {
  if (settled_.load(std::memory_order_acquire)) return;
  // Waits without the mutex, since a slow start would otherwise block the driver thread and the
  // input callbacks. Two callers may both get this far; the second finds the slots already changed
  // and does no harm.
  for (auto& b : backends_) b->wait_started();
  std::lock_guard lock(m_);
  for (OutputSlot& s : outputs_)
    if (s.state == MX_DEVICE_OPEN && !s.backend->available()) {
      s.state = MX_DEVICE_UNAVAILABLE;
      s.reason = s.backend->reason();
    }
  settled_.store(true, std::memory_order_release);
}

// Returns the new handle, or 0 when the output block is missing or invalid, a given input block is
// invalid, or that kind of port is already open. A number is used up even by the last refusal: a
// sequencer gets 64, a second one gets 0, and a direct port opened next gets 68.
int Core::open_port(int kind, MxNotifyFn notify, void* context, MxBlockHeader* input,
                    MxBlockHeader* output) {
  std::lock_guard lock(m_);
  const Ring in(input), out(output);
  if (!out.valid() || (input && !in.valid())) return 0;
  const int handle = next_handle_;
  next_handle_ += 2;
  if (kind == MX_KIND_SEQUENCER) {
    if (seq_handle_) return 0;
    seq_in_ = in;
    seq_out_ = out;
    queue_.attach(out);
    seq_notify_ = notify;
    seq_context_ = context;
    // Stored after the ring, so that a sender reading the handle without the mutex does not see it
    // before the ring is in place.
    seq_handle_ = handle;
  } else {
    if (direct_handle_) return 0;
    direct_out_ = out;
    direct_notify_ = notify;
    direct_context_ = context;
    direct_handle_ = handle;
  }
  return handle;
}

// An unknown handle closes nothing, but the result still tells whether both ports are closed.
// Closing the sequencer port ends a run first, while its ring and callback are still attached.
bool Core::close_port(int handle) {
  {
    std::lock_guard lock(m_);
    if (handle != 0 && handle == seq_handle_) {
      if (running_) end_run(clock_->now_ns(), position_tick(clock_->now_ns()));
      seq_handle_ = 0;
      seq_in_ = seq_out_ = Ring();
      queue_.attach(Ring());
      seq_notify_ = nullptr;
      if (tempo_owner_ == handle) tempo_block_ = nullptr, tempo_owner_ = 0;
    } else if (handle != 0 && handle == direct_handle_) {
      direct_handle_ = 0;
      direct_out_ = Ring();
      direct_notify_ = nullptr;
      if (tempo_owner_ == handle) tempo_block_ = nullptr, tempo_owner_ = 0;
    }
  }
  // Called between the two locked scopes because flush takes m_ itself. Notifications already
  // pending carry their own function and context, so clearing seq_notify_ does not drop them.
  flush();
  std::lock_guard lock(m_);
  return !seq_handle_ && !direct_handle_;
}

void Core::thread_main() {
  const int64_t origin = static_cast<RealClock*>(clock_.get())->origin_ns();
  std::unique_lock lock(m_);
  while (!quit_) {
    // Taken before the work is looked at, so that a wake() during service or flush makes the sleep
    // below return at once.
    const uint32_t token = sleeper_.token();
    const int64_t now = clock_->now_ns();
    service(now);
    const int64_t next = next_deadline(now);
    lock.unlock();
    flush();
    // Deadlines count from the clock's creation but the sleeper wants CLOCK_MONOTONIC time: with
    // an origin of 5 s, a deadline at 2 s becomes 7 s. NO_DEADLINE is passed unchanged, since
    // adding the origin to INT64_MAX would overflow.
    sleeper_.sleep_until(next == NO_DEADLINE ? NO_DEADLINE : origin + next, token);
    Stats::bump(stats_.wakeups);
    lock.lock();
  }
}

// After an entry point changed something: the virtual clock does the due work now, the real
// clock's thread is woken to do it.
void Core::kick() {
  if (virtual_) {
    std::lock_guard lock(m_);
    service(clock_->now_ns());
    if (capture_) capture_->flush();  // so that tests and tools read every line at once
  } else {
    sleeper_.wake();
  }
  flush();
}

// Only queues, with m_ held by the caller; flush delivers. The sequencer port's callback is
// preferred to the direct port's, and with neither the message is dropped.
void Core::post(uint32_t message, uint32_t wparam, int32_t lparam) {
  MxNotifyFn fn = seq_notify_ ? seq_notify_ : direct_notify_;
  void* context = seq_notify_ ? seq_context_ : direct_context_;
  if (fn) pending_.push_back({fn, context, message, wparam, lparam});
}

void Core::flush() {
  std::unique_lock lock(m_);
  if (dispatching_) return;  // the thread already delivering takes these too, in order
  dispatching_ = true;
  while (!pending_.empty()) {
    std::vector<Notification> batch;
    batch.swap(pending_);
    // Callbacks run unlocked because they may call entry points that take m_. If one posts more,
    // its nested flush returns at dispatching_, and this loop delivers the new ones after the rest
    // of the batch.
    lock.unlock();
    for (const Notification& n : batch) n.fn(n.context, n.message, n.wparam, n.lparam);
    lock.lock();
  }
  dispatching_ = false;
}

bool Core::output_info(int index, MxDeviceInfo& out) {
  settle_devices();
  std::lock_guard lock(m_);
  if (index < 0 || static_cast<size_t>(index) >= outputs_.size()) return false;
  const OutputSlot& s = outputs_[index];
  out = MxDeviceInfo{};
  copy_text(out.name, sizeof out.name, s.backend->output_name(s.local));
  copy_text(out.backend, sizeof out.backend, s.backend->kind());
  out.state = s.state;
  out.number_on_device = s.local;
  // An open output asks its backend for the current text; an unavailable one shows the reason
  // saved when it was found to have failed.
  copy_text(out.reason, sizeof out.reason,
            s.state == MX_DEVICE_OPEN ? s.backend->reason() : s.reason);
  return true;
}

bool Core::input_info(int index, MxDeviceInfo& out) {
  settle_devices();
  std::lock_guard lock(m_);
  if (index < 0 || static_cast<size_t>(index) >= inputs_.size()) return false;
  const InputSlot& s = inputs_[index];
  out = MxDeviceInfo{};
  copy_text(out.name, sizeof out.name, s.backend->input_name(s.local));
  copy_text(out.backend, sizeof out.backend, s.backend->kind());
  out.state = s.backend->available() ? MX_DEVICE_OPEN : MX_DEVICE_UNAVAILABLE;
  out.number_on_device = s.local;
  copy_text(out.reason, sizeof out.reason, s.backend->reason());
  return true;
}

// Moves the virtual clock, stopping at every deadline on the way so that each message goes
// out at exactly its time and each notification is answered before time moves on.
int Core::advance(int64_t microseconds) {
  if (!virtual_ || microseconds < 0) return 0;
  auto* vclock = static_cast<VirtualClock*>(clock_.get());
  const int64_t target = clock_->now_ns() + microseconds * 1000;
  int64_t same_time = 0;
  for (;;) {
    int64_t now, next;
    {
      std::lock_guard lock(m_);
      now = clock_->now_ns();
      for (auto& b : backends_) b->advance_to(now);
      service(now);
      next = next_deadline(now);
    }
    flush();
    // A deadline exactly at target is still handled in the loop. For example, from 0 with 5000
    // microseconds the target is 5,000,000 ns: a deadline at 2,000,000 moves the clock there for
    // another round, and one at 6,000,000 ends the loop.
    if (next > target) break;
    if (next > now) {
      vclock->set(next);
      same_time = 0;
    } else if (++same_time > VIRTUAL_SAME_TIME_LIMIT) {
      break;
    }
  }
  {
    std::lock_guard lock(m_);
    vclock->set(target);
    for (auto& b : backends_) b->advance_to(target);
    service(target);
    if (capture_) capture_->flush();
  }
  flush();
  return 1;
}

int Core::set_capture_path(const char* path) {
  if (!capture_) return 0;
  std::string header = "# Morvane capture\n# outputs:";
  for (size_t i = 0; i < outputs_.size(); ++i) {
    header.append(" ").append(std::to_string(i)).append("=");
    header.append(outputs_[i].backend->output_name(outputs_[i].local));
  }
  if (virtual_)
    header += "\n# clock: virtual\n";
  else if (realtime_granted_)
    header += "\n# clock: real, driver thread SCHED_FIFO\n";
  else
    header += "\n# clock: real, driver thread at normal priority\n";
  return capture_->set_path(path ? path : "", header) ? 1 : 0;
}

int Core::render_wav(const char* path) {
  std::lock_guard lock(m_);
  // Needs the virtual clock and a synth output; the clock's present time is passed on as the end
  // of the render.
  if (!virtual_ || !synth_) return 0;
  return synth_->render_wav(path, clock_->now_ns());
}

}  // namespace morvane::midimux
