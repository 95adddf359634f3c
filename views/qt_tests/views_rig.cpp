// The widget tests' bundle, fonts and engine.
#include "views/qt_tests/views_rig.h"

#include <QResource>

#include "shell/mrvres.h"

namespace morvane::views::testing {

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

}  // namespace morvane::views::testing
