// The registry of editor windows (50 entries of window and kind) and the broadcasts other
// windows use to keep every view in step with the song.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

// Kind words of the registered views; the low byte is what the layout file stores.
inline constexpr int VIEW_PITCH_BEND = 0x0101;
inline constexpr int VIEW_AFTER_TOUCH = 0x0102;
inline constexpr int VIEW_CONTROLLERS = 0x0103;
inline constexpr int VIEW_VELOCITY = 0x0304;
inline constexpr int VIEW_EVENT_LIST = 0x0305;
inline constexpr int VIEW_NOTE_EDITOR = 0x0306;
inline constexpr int VIEW_FADERS = 0x0007;
inline constexpr int VIEW_STAFF = 0x0308;
inline constexpr int VIEW_TRACK_BIT = 0x0100;
inline constexpr int VIEW_TIME_SCALED_BIT = 0x0200;

inline constexpr int VIEW_REGISTRY_SIZE = 50;

class ViewRegistry {
 public:
  struct Entry {
    QPointer<QWidget> window;
    int kind = 0;
  };
  // The permanent children; any may be null until it exists.
  struct Permanent {
    QPointer<QWidget> track_sheet, song_editor, tempo_map;
  };

  explicit ViewRegistry(std::function<void()> beep) : beep_(std::move(beep)) {}

  void set_permanent(const Permanent& p) { permanent_ = p; }
  const Permanent& permanent() const { return permanent_; }

  // Fills the first free entry; false when every entry is used.
  bool RegisterView(QWidget* window, int kind);
  // Beeps and returns false when all 50 entries are used.
  bool HasFreeViewSlot();
  void UnregisterView(QWidget* window);
  const std::array<Entry, VIEW_REGISTRY_SIZE>& entries() const { return entries_; }

  void PostPosition(QWidget* except);
  void PostRefresh(QWidget* except, int flag, int track);
  void RefreshTrackSheet();
  void RefreshSongEditor(int flag);
  void RefreshTempoMap(int flag);
  void RefreshAll(int flag);
  void PostTrackName(int track);
  void FollowTrack(int track, bool follow_track);
  // A command for every registered view of one kind.
  void PostToKind(int kind, int command, int32_t param);
  // A command for every registered view and permanent child.
  void PostToAll(int command, int32_t param);

 private:
  std::array<Entry, VIEW_REGISTRY_SIZE> entries_{};
  Permanent permanent_;
  std::function<void()> beep_;
};

// True when the window (or the MDI subwindow holding it) is minimised.
bool is_minimised(const QWidget* window);
// Hands a view command to one window: its event() handles it before this returns, so a
// notice reaches every view, in registry order, before the operation that caused it goes on.
void post_view_event(QWidget* window, int command, int32_t param);

// View titles: minimised "Title:3"; otherwise "Title : Trk 3  : name" or "Title : Trk 3 ".
QString view_title(const QString& title, int track, const std::string& track_name, bool minimised);
QString view_title_with_channel(const QString& title, int track, int channel,
                                const std::string& track_name, bool minimised);
// "Morvane - name", or "Morvane - (untitled)" for an empty name.
QString main_title(const QString& song_name);

}  // namespace morvane
