// A session on the fake driver for the dialog runner's tests, and the song both the menu and
// the batch edit start from.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "session/session.h"
#include "shell/dialogs/qt_dialog_runner.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"

namespace morvane::dialogs::testing {

// Three tracks of notes, controllers and a program change; tracks 1 and 2 selected.
void fill_test_song(song::Song& song);
// Whether two songs hold the same events in every track.
bool same_tracks(const song::Song& a, const song::Song& b);
// The first difference, for the failure message.
QString track_difference(const song::Song& a, const song::Song& b);

struct SessionUnderTest {
  SessionUnderTest();
  morvane::testing::TestHost host;
  std::shared_ptr<morvane::testing::FakeDriver> driver =
      std::make_shared<morvane::testing::FakeDriver>();
  std::unique_ptr<session::Session> session;
  std::unique_ptr<QtDialogRunner> runner;
};

}  // namespace morvane::dialogs::testing
