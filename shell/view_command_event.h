// The event a view receives for a view command (CM_POSITION, CM_REFRESH ...): the host posts
// one to every registered view, and each view handles the commands it knows in event().
#pragma once

#include <QEvent>
#include <cstdint>

namespace morvane {

class ViewCommandEvent : public QEvent {
 public:
  static QEvent::Type type() {
    static const int registered = QEvent::registerEventType();
    return static_cast<QEvent::Type>(registered);
  }
  ViewCommandEvent(int command, int32_t param) : QEvent(type()), command_(command), param_(param) {}
  int command() const { return command_; }
  int32_t param() const { return param_; }

 private:
  int command_;
  int32_t param_;
};

}  // namespace morvane
