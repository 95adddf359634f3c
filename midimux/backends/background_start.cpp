// The stand-in for a device starting on its own thread, and the hand-over of what it held.
#include "midimux/backends/background_start.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace morvane::midimux {

namespace {

class BackgroundBackend : public Backend {
 public:
  explicit BackgroundBackend(BackgroundStart start);
  ~BackgroundBackend() override;

  const char* kind() const override { return names_.kind; }
  bool available() const override { return !started() || device_->available(); }
  std::string reason() const override { return started() ? device_->reason() : std::string(); }
  int output_count() const override { return static_cast<int>(names_.outputs.size()); }
  std::string output_name(int local) const override { return names_.outputs.at(local); }
  int input_count() const override { return static_cast<int>(names_.inputs.size()); }
  std::string input_name(int local) const override { return names_.inputs.at(local); }
  bool send(int local, const uint8_t* bytes, size_t n) override;
  std::string failure_reason() const override;
  void start_input(InputSink sink) override;
  void count_misses_in(std::atomic<uint64_t>* counter) override;
  void advance_to(int64_t now_ns) override;
  int render_wav(const char* path, int64_t now_ns) override;
  void begin_start() override;
  void wait_started() override;

 private:
  struct Held {
    int local;
    std::vector<uint8_t> bytes;
  };

  bool started() const { return started_.load(std::memory_order_acquire); }
  void run();

  const DeviceNames names_;
  std::function<std::unique_ptr<Backend>()> make_;

  std::mutex m_;
  std::condition_variable started_cv_;
  std::vector<Held> held_;
  InputSink sink_;                           // handed to the device once it is up
  std::atomic<uint64_t>* misses_ = nullptr;  // likewise
  bool usable_ = false;                      // the device is up and available
  bool hand_over_failed_ = false;            // it failed on one of the held messages
  std::unique_ptr<Backend> device_;          // set once, before started_
  std::atomic<bool> started_{false};
  std::once_flag begun_;
  std::thread thread_;
};

BackgroundBackend::BackgroundBackend(BackgroundStart start)
    : names_(std::move(start.names)), make_(std::move(start.make)) {}

// Waits for a start in progress, since its thread uses this object's members.
BackgroundBackend::~BackgroundBackend() {
  if (thread_.joinable()) thread_.join();  // a device never begun has nothing to release
}

void BackgroundBackend::begin_start() {
  // Both the driver and wait_started() may ask for the start; call_once keeps it to one thread.
  std::call_once(begun_, [this] { thread_ = std::thread([this] { run(); }); });
}

void BackgroundBackend::run() {
  pthread_setname_np(pthread_self(), "midimux-start");
  std::unique_ptr<Backend> device = make_();
  std::lock_guard lock(m_);
  if (misses_) device->count_misses_in(misses_);
  usable_ = device->available();
  if (usable_)
    for (const Held& h : held_)
      if (!device->send(h.local, h.bytes.data(), h.bytes.size())) {
        hand_over_failed_ = true;
        break;
      }
  held_ = {};
  // Input begins before the start counts as done, so that whoever waited for it can play to
  // the input at once; what it echoes to this device waits for the lock, after the held.
  if (sink_) device->start_input(std::move(sink_));
  device_ = std::move(device);
  started_.store(true, std::memory_order_release);
  started_cv_.notify_all();
}

void BackgroundBackend::start_input(InputSink sink) {
  {
    std::lock_guard lock(m_);
    if (!started()) {
      sink_ = std::move(sink);
      return;
    }
  }
  device_->start_input(std::move(sink));
}

void BackgroundBackend::count_misses_in(std::atomic<uint64_t>* counter) {
  std::lock_guard lock(m_);
  if (started())
    device_->count_misses_in(counter);
  else
    misses_ = counter;
}

bool BackgroundBackend::send(int local, const uint8_t* bytes, size_t n) {
  if (!started()) {
    std::lock_guard lock(m_);
    // Tested again under the lock: run() may have finished in between, and a message added to
    // held_ then would never be sent.
    if (!started()) {
      held_.push_back({local, std::vector<uint8_t>(bytes, bytes + n)});
      return true;
    }
  }
  if (!usable_) return true;  // dropped, as the driver drops what goes to an unavailable output
  // A failure during the hand-over shows up here, at the next send, as the held messages had
  // already been answered with true.
  return !hand_over_failed_ && device_->send(local, bytes, n);
}

std::string BackgroundBackend::failure_reason() const {
  return started() ? device_->failure_reason() : Backend::failure_reason();
}

void BackgroundBackend::advance_to(int64_t now_ns) {
  // Before the start there is no device to advance, so such calls have no effect.
  if (started()) device_->advance_to(now_ns);
}

int BackgroundBackend::render_wav(const char* path, int64_t now_ns) {
  // Blocks until run() is done; only then does device_ exist.
  wait_started();
  return device_->render_wav(path, now_ns);
}

void BackgroundBackend::wait_started() {
  // Begins the start itself, as otherwise a device not yet begun would be waited for without end.
  begin_start();
  std::unique_lock lock(m_);
  started_cv_.wait(lock, [this] { return started(); });
}

}  // namespace

std::unique_ptr<Backend> start_in_background(BackgroundStart start) {
  return std::make_unique<BackgroundBackend>(std::move(start));
}

}  // namespace morvane::midimux
