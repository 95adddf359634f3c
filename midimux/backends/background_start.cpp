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
  ~BackgroundBackend() override { thread_.join(); }

  const char* kind() const override { return kind_; }
  bool available() const override { return !started() || device_->available(); }
  std::string reason() const override { return started() ? device_->reason() : starting_note_; }
  int output_count() const override { return static_cast<int>(names_.size()); }
  std::string output_name(int local) const override { return names_.at(local); }
  bool send(int local, const uint8_t* bytes, size_t n) override;
  std::string failure_reason() const override;
  void advance_to(int64_t now_ns) override;
  int render_wav(const char* path, int64_t now_ns) override;
  void wait_started() override;

 private:
  struct Held {
    int local;
    std::vector<uint8_t> bytes;
  };

  bool started() const { return started_.load(std::memory_order_acquire); }
  void run(const std::function<std::unique_ptr<Backend>()>& make);

  const char* kind_;
  const std::vector<std::string> names_;
  const std::string starting_note_;

  std::mutex m_;
  std::condition_variable started_cv_;
  std::vector<Held> held_;
  bool hand_over_failed_ = false;
  std::unique_ptr<Backend> device_;  // set once, before started_
  std::atomic<bool> started_{false};
  std::thread thread_;  // last, so that it starts with everything else in place
};

BackgroundBackend::BackgroundBackend(BackgroundStart start)
    : kind_(start.kind),
      names_(std::move(start.output_names)),
      starting_note_(std::move(start.starting_note)),
      thread_([this, make = std::move(start.make)] { run(make); }) {}

void BackgroundBackend::run(const std::function<std::unique_ptr<Backend>()>& make) {
  pthread_setname_np(pthread_self(), "midimux-start");
  std::unique_ptr<Backend> device = make();
  std::lock_guard lock(m_);
  if (device->available())
    for (const Held& h : held_)
      if (!device->send(h.local, h.bytes.data(), h.bytes.size())) {
        hand_over_failed_ = true;
        break;
      }
  held_ = {};
  device_ = std::move(device);
  started_.store(true, std::memory_order_release);
  started_cv_.notify_all();
}

bool BackgroundBackend::send(int local, const uint8_t* bytes, size_t n) {
  if (!started()) {
    std::lock_guard lock(m_);
    if (!started()) {
      held_.push_back({local, std::vector<uint8_t>(bytes, bytes + n)});
      return true;
    }
  }
  return !hand_over_failed_ && device_->send(local, bytes, n);
}

std::string BackgroundBackend::failure_reason() const {
  return started() ? device_->failure_reason() : Backend::failure_reason();
}

void BackgroundBackend::advance_to(int64_t now_ns) {
  if (started()) device_->advance_to(now_ns);
}

int BackgroundBackend::render_wav(const char* path, int64_t now_ns) {
  wait_started();
  return device_->render_wav(path, now_ns);
}

void BackgroundBackend::wait_started() {
  std::unique_lock lock(m_);
  started_cv_.wait(lock, [this] { return started(); });
}

}  // namespace

std::unique_ptr<Backend> start_in_background(BackgroundStart start) {
  return std::make_unique<BackgroundBackend>(std::move(start));
}

}  // namespace morvane::midimux
