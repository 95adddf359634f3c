// The program's Host: message boxes owned by the active window, the beep, the nested wait
// cursor, view commands posted to the registered views, MRVRES strings and tables, and timers
// on the UI thread.
#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "song/host.h"

namespace morvane {

class ViewRegistry;

class QtHost : public QObject, public Host {
 public:
  explicit QtHost(QObject* parent = nullptr);
  ~QtHost() override;

  // Where view commands go; without a registry they are dropped.
  void set_registry(ViewRegistry* registry) { registry_ = registry; }
  // Shows the message boxes instead of Qt's box (tests answer them from a script): gets the
  // text, caption and buttons, returns the Answer.
  using BoxPresenter = std::function<int(std::string_view, std::string_view, Buttons)>;
  void set_box_presenter(BoxPresenter presenter) { presenter_ = std::move(presenter); }
  // Called when a notice says the song's file name changed.
  void set_title_handler(std::function<void()> handler) { title_handler_ = std::move(handler); }
  // Receives the commands meant for the active window (MIDI input while nothing records).
  void set_active_window_sink(std::function<void(int, int32_t)> sink) {
    active_sink_ = std::move(sink);
  }

  int message_box(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                  bool system_modal) override;
  void beep() override;
  void begin_wait() override;
  void end_wait() override;
  void deliver_notice(const ViewNotice& notice) override;
  std::string load_string(int id) override;
  std::vector<uint8_t> load_rcdata(std::string_view name) override;
  void start_timer(int id, int ms, std::function<void()> fire) override;
  void stop_timer(int id) override;
  bool has_timers() const override { return true; }
  void send_to_active_window(int command, int32_t param) override;

  int wait_depth() const { return wait_depth_; }

 private:
  struct Timer {
    QTimer* timer = nullptr;
    std::shared_ptr<std::function<void()>> fire;
  };
  ViewRegistry* registry_ = nullptr;
  std::function<void(int, int32_t)> active_sink_;
  std::function<void()> title_handler_;
  BoxPresenter presenter_;
  QHash<int, Timer> timers_;
  int wait_depth_ = 0;
};

}  // namespace morvane
