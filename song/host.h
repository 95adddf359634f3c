// The one door through which the core reaches the user: message boxes, questions, the beep,
// the wait cursor, notices to the open views, and the resource strings and tables. The Qt
// shell, morvane-cli and the tests each implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "song/view_notice.h"

namespace morvane {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Exclamation, Question };

// Results of a message box, numbered as the program's callers compare them.
enum Answer : int { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };

// Private view commands posted to every registered view.
inline constexpr int CM_POSITION = 2000;
inline constexpr int CM_REFRESH = 2001;
inline constexpr int CM_REGIONS = 2002;
inline constexpr int CM_TRACK_NAME = 2003;
inline constexpr int CM_FADERS = 2004;
inline constexpr int CM_FOLLOW = 2007;
inline constexpr int CM_TRACK_SETTINGS = 2008;
inline constexpr int CM_SONG_REPLACED = 2009;

inline constexpr std::string_view CAPTION = "Morvane";

class Host {
 public:
  virtual ~Host() = default;

  // Shows a box and returns the Answer of the button pressed; returns once it is closed.
  virtual int message_box(std::string_view text, std::string_view caption, Buttons buttons,
                          Icon icon, bool system_modal) = 0;
  virtual void beep() = 0;
  // Nested: the wait cursor shows until the last end_wait.
  virtual void begin_wait() = 0;
  virtual void end_wait() = 0;
  // A notice to the views, delivered as song/view_notice.h describes; the core posts it
  // through post_notice only.
  virtual void deliver_notice(const ViewNotice& notice) = 0;
  // A string of the resource table; empty when the id is not there.
  virtual std::string load_string(int id) = 0;
  // A binary table of the resources (key tables and the like); empty when absent.
  virtual std::vector<uint8_t> load_rcdata(std::string_view name) = 0;

  // Timers of the program's thread: fire runs every ms milliseconds, on that thread, until
  // stop_timer(id); starting an id again replaces it. fire may stop or restart its own timer,
  // so a host keeps the running function alive until it returns. Hosts without timers never
  // fire them.
  virtual void start_timer(int /*id*/, int /*ms*/, std::function<void()> /*fire*/) {}
  virtual void stop_timer(int /*id*/) {}
  // Whether start_timer's timers fire; a host without them gets waits done in place.
  virtual bool has_timers() const { return false; }
  // A command for the window that is active now (MIDI input while nothing records).
  virtual void send_to_active_window(int /*command*/, int32_t /*param*/) {}
};

// Holds the wait cursor for a scope.
class WaitCursor {
 public:
  explicit WaitCursor(Host& host) : host_(host) { host_.begin_wait(); }
  ~WaitCursor() { host_.end_wait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Host& host_;
};

}  // namespace morvane
