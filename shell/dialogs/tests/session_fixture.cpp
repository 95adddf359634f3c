// The runner tests' session and song.
#include "shell/dialogs/tests/session_fixture.h"

#include <unistd.h>

#include <QByteArray>
#include <filesystem>

#include "files/instrument_db.h"
#include "testing/track_setup.h"

namespace morvane::dialogs::testing {

namespace {

// Every session of one process shares this folder, and it is not emptied here, so what one session
// writes is there for the next.
std::string scratch() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("morvane-dialogs-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace

void fill_test_song(song::Song& song) {
  using song::make_event;
  std::vector<song::Event> lead, bass, pads;
  for (uint32_t i = 0; i < 16; ++i) {
    // Starts are 110 ticks apart plus 0, 7 or 14, so i = 2 gives 220 + 14 = 234 and two of every
    // three notes lie off the even spacing.
    const uint32_t t = i * 110 + (i % 3) * 7;
    lead.push_back(make_event(0x90, t, static_cast<uint8_t>(55 + i), static_cast<uint8_t>(60 + i)));
    lead.push_back(make_event(0x80, t + 90 + i, static_cast<uint8_t>(55 + i), 0));
    bass.push_back(make_event(0x91, t * 2, static_cast<uint8_t>(36 + i % 5), 100));
    bass.push_back(make_event(0x81, t * 2 + 200, static_cast<uint8_t>(36 + i % 5), 0));
    pads.push_back(make_event(0xB2, t, i % 2 ? 7 : 10, static_cast<uint8_t>(i * 8)));
  }
  pads.push_back(make_event(0xC2, 5, 12, 0));
  // A bass note can end after the next begins: note 2 runs from 468 to 668 while note 3 starts at
  // 660. Sorting puts the events in time order.
  std::sort(bass.begin(), bass.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // The program change was added last but has time 5, so it has to move between the controllers at
  // 0 and 117.
  std::sort(pads.begin(), pads.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // The last arguments lie beyond the tracks' final events, which fall at 1755, 3500 and 1650.
  morvane::testing::set_track_events(song, 0, lead, 2000);
  morvane::testing::set_track_events(song, 1, bass, 3600);
  morvane::testing::set_track_events(song, 2, pads, 2000);
  for (auto& t : song.trkinfo) t.selected = 0;
  song.trkinfo[0].selected = 1;
  song.trkinfo[1].selected = 1;
  song.cur_track = 0;
}

QString track_difference(const song::Song& a, const song::Song& b) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    const auto& x = a.patinfo[t];
    const auto& y = b.patinfo[t];
    // Equal counts are settled first, so that the index below stays within both tracks.
    if (x.num_events != y.num_events)
      return QString("track %1: %2 events against %3")
          .arg(t + 1)
          .arg(x.num_events)
          .arg(y.num_events);
    for (uint32_t i = 0; i < x.num_events; ++i) {
      const song::Event &e = x.begaddr()[i], &f = y.begaddr()[i];
      if (e.status != f.status || e.time != f.time || e.data1 != f.data1 || e.data2 != f.data2)
        return QString("track %1 event %2: %3@%4 against %5@%6")
            .arg(t + 1)
            .arg(i)
            .arg(e.status, 0, 16)
            .arg(e.time)
            .arg(f.status, 0, 16)
            .arg(f.time);
    }
  }
  return {};
}

bool same_tracks(const song::Song& a, const song::Song& b) {
  return track_difference(a, b).isEmpty();
}

SessionUnderTest::SessionUnderTest() {
  const std::string dir = scratch();
  // The profile the user set-up writes stays in the scratch folder.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir));
  files::set_program_directory(dir);
  driver->models_running = true;
  session = std::make_unique<session::Session>(host, dir);
  // The lambda hands over the fixture's own driver, so values a test sets in it reach the session.
  if (session->start_up([this] { return driver; })) session->windows_ready("");
  // The runner refers to the session, so it is made after it and, being declared last, destroyed
  // before it.
  runner = std::make_unique<QtDialogRunner>(*session, nullptr);
}

}  // namespace morvane::dialogs::testing
