// A started program for the shell's tests: hidden frame, the driver double, and message boxes
// recorded and answered from a script (OK, or Cancel for questions, when it runs out).
#pragma once

#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "files/LOADFILE.h"
#include "shell/MORVANE.h"
#include "testing/fake_driver.h"
#include "testing/test_host.h"
#include "tools/demo_song.h"

namespace morvane::testing {

class StartedProgram {
 public:
  StartedProgram() {
    program.host.set_box_presenter([this](std::string_view text, std::string_view, Buttons b) {
      boxes.emplace_back(text);
      if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
      }
      return b == Buttons::Ok ? int(ANSWER_OK) : int(ANSWER_CANCEL);
    });
  }
  StartResult start(const QStringList& args = {}) {
    StartOptions options{args, false, [d = driver] { return d; }};
    return start_program(program, options);
  }
  session::Session& session() { return *program.session; }
  Morvane& frame() { return *program.frame; }
  FrameCommands& commands() { return *program.commands; }
  void set_running(bool running) { driver->params[7] = running ? 1 : 0; }

  std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
  Program program;
  std::vector<std::string> boxes;
  std::deque<int> answers;
};

// Writes the demo song as a song file.
inline void write_demo_song(const QString& path) {
  TestHost host;
  song::Song song;
  song.host = &host;
  song::new_song(song);
  (void)cli::build_demo_song(song);
  (void)files::write_song_file(song, path.toStdString());
}

}  // namespace morvane::testing
