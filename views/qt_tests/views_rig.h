// What the widget tests stand on: the bundle and fonts loaded once, a song with a recording
// host whose timers the test fires, and an engine open on the driver double.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"
#include "views/track_sheet.h"
#include "views/view_resources.h"

namespace morvane::views::testing {

// Registers mrvres.rcc from the program's directory and adds its fonts (once).
void load_bundle();
// The bundle's bitmaps and cursors, as the program hands them to the views.
ViewResources bundle_resources();

struct EngineRig {
  EngineRig();
  morvane::testing::TestHost host;
  song::Song song;
  std::shared_ptr<morvane::testing::FakeDriver> fake =
      std::make_shared<morvane::testing::FakeDriver>();
  engine::Engine engine{song};
};

// A 700x300 track sheet, not yet shown, on the sixteen-track MIDI file of the tests' data.
struct SheetRig : EngineRig {
  SheetRig();
  TrkSheet sheet;
};

}  // namespace morvane::views::testing
