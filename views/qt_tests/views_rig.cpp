// The widget tests' bundle, fonts and engine.
#include "views/qt_tests/views_rig.h"

#include <QResource>

#include "files/instrument_db.h"
#include "files/open_file.h"
#include "shell/mrvres.h"

namespace morvane::views::testing {

// Prepares what the widget tests share: the resource bundle with its fonts, an engine opened on
// the driver double, and a sheet on a loaded song. The static's initialiser runs on the first call
// only, so any number of rigs can ask for the bundle.
void load_bundle() {
  static const bool loaded = [] {
    const QString dir = qEnvironmentVariable("MORVANE_PROGRAM_DIR");
    const bool ok = QResource::registerResource(dir + "/" + mrvres::FILE_NAME);
    mrvres::FontAdder().finish();
    return ok;
  }();
  (void)loaded;
}

ViewResources bundle_resources() {
  load_bundle();
  return {mrvres::bitmap, mrvres::cursor};
}

EngineRig::EngineRig() {
  song.host = &host;
  fake->models_running = true;
  fake->params[MX_PARAM_OUTPUTS] = 4;
  fake->params[MX_PARAM_INPUTS] = 1;
  fake->params[MX_PARAM_BEAT_TICKS] = 480;
  fake->params[MX_PARAM_TEMPO] = 120;
  fake->params[MX_PARAM_BEATS] = 4;
  engine.windows_opened();
  (void)engine.OpenEngine([this] { return fake; });
  (void)engine.InitEngineSettings();
}

SheetRig::SheetRig() : sheet(song, engine, nullptr) {
  load_bundle();
  const std::string path = std::string(MORVANE_VIEWS_TEST_DATA) + "/sixteen_tracks.mid";
  files::InstrumentDb instruments;
  if (files::open_file(song, path, {}, instruments) != 1) qFatal("cannot load %s", path.c_str());
  // The sheet was constructed while the song was still empty, so its state starts over now that
  // the tracks are there.
  sheet.state().initialise();
  sheet.resize(700, 300);
}

}  // namespace morvane::views::testing
