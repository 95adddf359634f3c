// A song with an engine open on the driver double, as the track sheet sees them, and a state
// laid out in a fixed-width font of 8 x 15 pixels with 16 rows in view.
#pragma once

#include "engine/tests/engine_fixture.h"
#include "views/track_sheet_state.h"

namespace morvane::views::testing {

using morvane::testing::FakeDriver;

inline SheetLayout fixed_layout() {
  return sheet_layout(8, 15, [](std::string_view t) { return 8 * static_cast<int>(t.size()); });
}

// The client height that shows exactly rows rows.
inline int client_height(int rows) {
  const SheetLayout l = fixed_layout();
  return rows * l.pitch() + l.lh + (l.pitch() >> 1) + 1;
}

class SheetFixture : public engine::testing::EngineFixture {
 protected:
  SheetFixture() {
    fake->params[MX_PARAM_INPUTS] = 2;
    fake->params[MX_PARAM_OUTPUTS] = 4;
    sheet.set_layout(fixed_layout());
    sheet.resize(client_height(16));
    sheet.initialise();
    fake->calls.clear();
    fake->sent.clear();
  }

  std::vector<int> selected() const {
    std::vector<int> out;
    for (int t = 0; t < song::NUM_TRACKS; ++t)
      if (song.trkinfo[t].selected) out.push_back(t);
    return out;
  }

  void select_tracks(std::initializer_list<int> tracks) {
    for (song::TrkInfo& t : song.trkinfo) t.selected = 0;
    for (int t : tracks) song.trkinfo[t].selected = 1;
    song.cur_track = *tracks.begin();
  }

  std::vector<std::string> direct() const { return engine::testing::direct_sends(*fake); }

  TrackSheetState sheet{song, engine};
};

}  // namespace morvane::views::testing
