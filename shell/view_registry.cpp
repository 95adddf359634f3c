// The view registry and its broadcasts.
#include "shell/view_registry.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

#include "shell/view_command_event.h"
#include "song/host.h"

namespace morvane {

namespace {

// Broadcasts walk the fixed table in index order and pick their windows by two bits of the kind
// word, tested here and in is_time_scaled. VIEW_NOTE_EDITOR, 0x0306, has both bits,
// VIEW_PITCH_BEND, 0x0101, just the track bit, and VIEW_FADERS, 0x0007, neither. An entry whose
// QPointer is null counts as free and is passed over.
bool is_track_view(int kind) {
  return (kind & VIEW_TRACK_BIT) != 0;
}
bool is_time_scaled(int kind) {
  return (kind & VIEW_TIME_SCALED_BIT) != 0;
}
// The track takes the low 16 bits and the flag the high 16. Track -1 becomes 0xFFFF there, so flag
// 1 with track -1 packs to 0x0001FFFF. The shift is done unsigned, so a flag with its top bit set
// does not overflow.
int32_t track_and_flag(int track, int flag) {
  return static_cast<int32_t>((static_cast<uint32_t>(flag & 0xFFFF) << 16) |
                              static_cast<uint16_t>(track));
}

}  // namespace

bool is_minimised(const QWidget* window) {
  // A missing window counts as minimised, so the refresh methods for the permanent children need
  // no null check of their own.
  if (!window) return true;
  // Inside an MDI area the minimised state belongs to the subwindow, not to the view it holds.
  if (auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget()))
    return sub->isMinimized();
  return window->isMinimized();
}

void post_view_event(QWidget* window, int command, int32_t param) {
  if (!window) return;
  // The event can live on the stack because sendEvent returns after delivery and does not take
  // ownership; a queued event would have to be on the heap.
  ViewCommandEvent event(command, param);
  QCoreApplication::sendEvent(window, &event);
}

bool ViewRegistry::RegisterView(QWidget* window, int kind) {
  for (Entry& e : entries_) {
    if (e.window) continue;
    e.window = window;
    e.kind = kind;
    return true;
  }
  return false;
}

bool ViewRegistry::HasFreeViewSlot() {
  for (const Entry& e : entries_)
    if (!e.window) return true;
  // The callback may be empty, and calling an empty std::function throws.
  if (beep_) beep_();
  return false;
}

void ViewRegistry::UnregisterView(QWidget* window) {
  // The loop does not stop at the first match, since a window registered twice holds two entries.
  for (Entry& e : entries_)
    if (e.window == window) e = Entry{};
}

void ViewRegistry::PostPosition(QWidget* except) {
  for (const Entry& e : entries_)
    if (e.window && e.window != except && is_track_view(e.kind) && !is_minimised(e.window))
      post_view_event(e.window, CM_POSITION, 0);
}

// Two passes over the table: first the track views that are not time-scaled, without the minimised
// ones, then the time-scaled views, minimised or not. The kinds of the two passes do not overlap,
// so one entry is never sent the command twice.
void ViewRegistry::PostRefresh(QWidget* except, int flag, int track) {
  const int32_t param = track_and_flag(track, flag);
  for (const Entry& e : entries_)
    if (e.window && e.window != except && is_track_view(e.kind) && !is_time_scaled(e.kind) &&
        !is_minimised(e.window))
      post_view_event(e.window, CM_REFRESH, param);
  for (const Entry& e : entries_)
    if (e.window && e.window != except && is_time_scaled(e.kind))
      post_view_event(e.window, CM_REFRESH, param);
}

void ViewRegistry::RefreshTrackSheet() {
  if (!is_minimised(permanent_.track_sheet)) post_view_event(permanent_.track_sheet, CM_REFRESH, 0);
}

void ViewRegistry::RefreshSongEditor(int flag) {
  if (!is_minimised(permanent_.song_editor))
    post_view_event(permanent_.song_editor, CM_REFRESH, track_and_flag(0, flag));
}

void ViewRegistry::RefreshTempoMap(int flag) {
  if (!is_minimised(permanent_.tempo_map))
    post_view_event(permanent_.tempo_map, CM_REFRESH, track_and_flag(0, flag));
}

// The permanent children come first, then the registered views with track -1. The faders need
// their own command because their kind passes neither test in PostRefresh.
void ViewRegistry::RefreshAll(int flag) {
  RefreshTrackSheet();
  RefreshSongEditor(flag);
  RefreshTempoMap(flag);
  PostRefresh(nullptr, flag, -1);
  PostToKind(VIEW_FADERS, CM_FADERS, 0);
}

// The whole kind word is compared here, not its bits, so one kind of view is reached, minimised or
// not.
void ViewRegistry::PostToKind(int kind, int command, int32_t param) {
  for (const Entry& e : entries_)
    if (e.window && e.kind == kind) post_view_event(e.window, command, param);
}

void ViewRegistry::PostTrackName(int track) {
  for (const Entry& e : entries_)
    if (e.window && is_track_view(e.kind)) post_view_event(e.window, CM_TRACK_NAME, track);
}

void ViewRegistry::FollowTrack(int track, bool follow_track) {
  if (!follow_track) return;
  for (const Entry& e : entries_)
    if (e.window && is_track_view(e.kind)) post_view_event(e.window, CM_FOLLOW, track);
}

void ViewRegistry::PostToAll(int command, int32_t param) {
  for (QWidget* w :
       {permanent_.track_sheet.data(), permanent_.song_editor.data(), permanent_.tempo_map.data()})
    post_view_event(w, command, param);
  // Free entries need no test here, as post_view_event returns at once for a null window.
  for (const Entry& e : entries_) post_view_event(e.window, command, param);
}

QString view_title(const QString& title, int track, const std::string& track_name, bool minimised) {
  if (minimised) return QString("%1:%2").arg(title).arg(track + 1);
  // The left-aligned two-place number keeps titles of one-digit and two-digit tracks equally long
  // up to the name.
  QString trk = QString::asprintf("Trk %-2d", track + 1);
  if (!track_name.empty()) trk += " : " + QString::fromStdString(track_name);
  return title + " : " + trk;
}

QString view_title_with_channel(const QString& title, int track, int channel,
                                const std::string& track_name, bool minimised) {
  if (minimised) return QString("%1:%2").arg(title).arg(track + 1);
  QString trk = QString::asprintf("Trk %-2d Ch %-2d", track + 1, channel);
  if (!track_name.empty()) trk += " : " + QString::fromStdString(track_name);
  return title + " : " + trk;
}

QString main_title(const QString& song_name) {
  return "Morvane - " + (song_name.isEmpty() ? QString("(untitled)") : song_name);
}

}  // namespace morvane
