// A fresh song, edit state and undo file for the edit commands' tests, with helpers to lay
// out notes and read them back.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "commands/command_context.h"
#include "song/tests/song_fixture.h"
#include "testing/song_box.h"
#include "testing/track_setup.h"

namespace morvane::commands {

using song::end_event;
using song::make_event;

// A note-on and its note-off (0x9n with velocity 0).
inline std::vector<Event> note(uint32_t on, uint32_t off, uint8_t pitch = 60,
                               uint8_t velocity = 100, uint8_t channel = 0) {
  return {make_event(static_cast<uint8_t>(0x90 | channel), on, pitch, velocity),
          make_event(static_cast<uint8_t>(0x90 | channel), off, pitch, 0)};
}

using morvane::testing::TempDir;

class CommandTest : public song::SongTest {
 protected:
  // Installs the events, sorted by time (stable), with DATA_END after them.
  void set_events(int t, std::vector<Event> events, uint32_t end_time = 0) {
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    morvane::testing::set_track_events(song, t, std::move(events), end_time);
  }
  void set_notes(int t, std::initializer_list<std::vector<Event>> groups, uint32_t end_time = 0) {
    std::vector<Event> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    set_events(t, all, end_time);
  }
  // Exactly these tracks selected, the first one current.
  void select(std::initializer_list<int> tracks) {
    for (auto& info : song.trkinfo) info.selected = 0;
    for (int t : tracks) song.trkinfo[t].selected = 1;
    song.cur_track = *tracks.begin();
  }
  // The track's events without DATA_END.
  std::vector<Event> events(int t) const {
    auto v = track(t);
    v.pop_back();
    return v;
  }
  std::vector<uint32_t> times(int t) const {
    std::vector<uint32_t> out;
    for (const Event& e : events(t)) out.push_back(uint32_t{e.time});
    return out;
  }
  int refreshes() const {
    return static_cast<int>(
        std::count_if(host.notices.begin(), host.notices.end(),
                      [](const auto& n) { return n.kind == NoticeKind::Refresh; }));
  }

  TempDir temp;
  EditState state;
  song::UndoFile undo{temp.path()};
  CommandContext ctx{song, state, &undo};
};

}  // namespace morvane::commands
