// A session on the fake driver with a recording host, in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "files/instrument_db.h"
#include "session/preset_dialogs.h"
#include "session/session.h"
#include "testing/fake_driver.h"
#include "testing/song_box.h"
#include "testing/test_host.h"

namespace morvane::session::test {

using morvane::testing::scratch_dir;

struct SessionFixture : ::testing::Test {
  SessionFixture() {
    files::set_program_directory(scratch_dir().string());
    driver->models_running = true;
  }
  // Opens the engine on the fake driver, as start-up does.
  void start() {
    ASSERT_EQ(session.start_up([this] { return driver; }), 1);
    session.windows_ready("");
  }
  void set_running(bool running) { driver->params[MX_PARAM_RUNNING] = running ? 1 : 0; }
  std::string path(const std::string& name) const { return (scratch_dir() / name).string(); }

  morvane::testing::TestHost host;
  std::shared_ptr<morvane::testing::FakeDriver> driver =
      std::make_shared<morvane::testing::FakeDriver>();
  Session session{host, scratch_dir().string()};
  PresetDialogs dialogs;
};

}  // namespace morvane::session::test
