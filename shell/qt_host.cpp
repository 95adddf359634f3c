// The Qt host of the program.
#include "shell/qt_host.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "shell/mrvres.h"
#include "shell/view_registry.h"

namespace morvane {

namespace {

// Carries out the program's host calls with Qt. A message box goes to the presenter if one is set;
// otherwise buttons and icon are mapped to Qt's and the pressed button is mapped back to an ANSWER
// value. Notices go on to the view registry, or to the title handler when the title changed. The
// wait calls and the message box share wait_depth_, and timers are kept by id so that a later
// start or stop finds the same one.
QMessageBox::StandardButtons standard_buttons(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return QMessageBox::Ok;
    case Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

int answer_of(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return ANSWER_YES;
    case QMessageBox::No:
      return ANSWER_NO;
    case QMessageBox::Cancel:
      return ANSWER_CANCEL;
    default:
      return ANSWER_OK;
  }
}

QMessageBox::Icon box_icon(Icon icon) {
  switch (icon) {
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QtHost::QtHost(QObject* parent) : QObject(parent) {}

// Qt's override cursor belongs to the whole application, so a wait still open here would outlast
// the host.
QtHost::~QtHost() {
  while (wait_depth_ > 0) end_wait();
}

int QtHost::message_box(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                        bool system_modal) {
  // The presenter takes over before any Qt box exists; it is not told the icon or the modality.
  if (presenter_) return presenter_(text, caption, buttons);
  QMessageBox box(box_icon(icon), QString::fromUtf8(caption.data(), caption.size()),
                  QString::fromUtf8(text.data(), text.size()), standard_buttons(buttons),
                  QApplication::activeWindow());
  box.setWindowModality(system_modal ? Qt::ApplicationModal : Qt::WindowModal);
  // A box asked for while the wait cursor shows gets the arrow, as the user must answer it.
  const bool waiting = wait_depth_ > 0;
  // Override cursors stack: the arrow covers the wait cursor, and the restore after exec()
  // uncovers it. The flag is read once, so push and pop stay paired even if the depth changes
  // while the box runs its event loop.
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = answer_of(box.exec());
  if (waiting) QApplication::restoreOverrideCursor();
  return result;
}

void QtHost::beep() {
  QApplication::beep();
}

void QtHost::begin_wait() {
  // Only the outermost wait sets the cursor: begin, begin, end, end takes the depth through 1, 2,
  // 1, 0 with one set and one restore.
  if (wait_depth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtHost::end_wait() {
  // A surplus end is ignored. At a depth of -1 the next begin_wait() would not set the cursor.
  if (wait_depth_ == 0) return;
  if (--wait_depth_ == 0) QApplication::restoreOverrideCursor();
}

void QtHost::deliver_notice(const ViewNotice& notice) {
  // Handled before the registry check, so the title follows the song even with no registry set.
  if (notice.kind == NoticeKind::Title) {
    if (title_handler_) title_handler_();
    return;
  }
  if (!registry_) return;
  QWidget* except = reinterpret_cast<QWidget*>(notice.except);
  const int flag = notice.time_scale_changed ? 1 : 0;
  switch (notice.kind) {
    case NoticeKind::Position:
      registry_->PostPosition(except);
      break;
    case NoticeKind::Refresh:
      // A refresh of all tracks leaves no view out: except is used only on the single-track path.
      if (notice.track == ALL_TRACKS) {
        registry_->RefreshAll(flag);
      } else {
        registry_->RefreshTrackSheet();
        registry_->PostRefresh(except, flag, notice.track);
      }
      break;
    case NoticeKind::TrackName:
      registry_->PostTrackName(notice.track);
      break;
    case NoticeKind::Follow:
      registry_->FollowTrack(notice.track, true);
      break;
    case NoticeKind::Faders:
      registry_->PostToKind(VIEW_FADERS, CM_FADERS, 0);
      break;
    default:
      registry_->PostToAll(notice.command(), notice.param());
      break;
  }
}

std::string QtHost::load_string(int id) {
  return mrvres::string(id);
}

std::vector<uint8_t> QtHost::load_rcdata(std::string_view name) {
  return mrvres::rcdata(name);
}

void QtHost::start_timer(int id, int ms, std::function<void()> fire) {
  Timer& t = timers_[id];
  if (!t.timer) {
    // Made once per id and then reused, so a restart does not connect a second time. The lambda
    // holds the id, not the function, and so runs whichever function was set last.
    t.timer = new QTimer(this);
    connect(t.timer, &QTimer::timeout, this, [this, id] {
      // Keep the running function alive: it may restart or stop its own timer.
      const auto fire = timers_.value(id).fire;
      if (fire) (*fire)();
    });
  }
  t.fire = std::make_shared<std::function<void()>>(std::move(fire));
  // Starting a timer that already runs begins its interval anew; it then repeats until
  // stop_timer().
  t.timer->start(ms);
}

void QtHost::stop_timer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->timer->stop();
  it->fire.reset();
}

void QtHost::send_to_active_window(int command, int32_t param) {
  if (active_sink_) active_sink_(command, param);
}

}  // namespace morvane
