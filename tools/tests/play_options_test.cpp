// The words and checks of morvane-cli play and render: passage positions, the outputs a run
// would sound on, and the signals that stop a run instead of ending the program.
#include <gtest/gtest.h>

#include <csignal>

#include "tools/play_command_options.h"
#include "tools/play_command_signals.h"

namespace morvane::cli {
namespace {

// Exercises the position parser, the check of a run's outputs and the scoped catcher of stop
// signals. The first two are tables of input and expected result, so a new case is one more row,
// and a failure prints the row's text or name. The last raises signals in the test process itself,
// and so relies on StopSignals holding its handlers for exactly as long as the object lives.
TEST(PlayOptions, PositionsAreBarBeatTick) {
  const struct {
    const char* text;
    std::optional<song::Bbt> parsed;
  } cases[] = {
      {"3:1:0", song::Bbt{3, 1, 0}}, {"12:04:120", song::Bbt{12, 4, 120}},
      {"1:1", std::nullopt},         {"0:1:0", std::nullopt},
      {"1:0:0", std::nullopt},       {"1:1:0:0", std::nullopt},
      {"1:x:0", std::nullopt},       {"1::0", std::nullopt},
      {"-1:1:0", std::nullopt},      {"", std::nullopt},
  };
  // Whole optionals are compared: a refusal must be empty, and "12:04:120" must give beat 4
  // despite its leading zero.
  for (const auto& c : cases) EXPECT_EQ(parse_bbt(c.text), c.parsed) << c.text;
}

TEST(PlayOptions, OutputsThatCannotPlayAreNamedWithThoseThatCan) {
  const std::vector<OutputState> outputs = {
      {"Built-in synth", "synth", false, "no audio device"},
      {"Morvane out 1", "alsa", false, "no ALSA sequencer"},
      {"Capture", "capture", true, ""},
  };
  const struct {
    const char* name;
    // Indices count from 0 while the messages count from 1, so 5 is reported as output 6. A
    // repeated index, as in {0, 0}, is reported once, and one bad index refuses the run even
    // beside a good one.
    std::vector<int> used;
    // Also counted from 0. When set it replaces the tracks' outputs, so 2 passes although outputs
    // 0 and 1 cannot play.
    std::optional<int> chosen;
    bool ok;
    std::vector<std::string> lines;
  } cases[] = {
      {"the tracks' output is unavailable",
       {0, 0},
       std::nullopt,
       false,
       {"output 1 \"Built-in synth\" (synth) cannot play: no audio device",
        "these can play: output 3 \"Capture\" (capture); choose one with --output N"}},
      {"a track on an output that does not exist",
       {2, 5},
       std::nullopt,
       false,
       {"output 6 does not exist (the driver has 3)",
        "these can play: output 3 \"Capture\" (capture); choose one with --output N"}},
      {"the chosen output plays whatever the tracks say",
       {0, 1},
       2,
       true,
       {"playing on output 3 \"Capture\" (capture)"}},
      {"a chosen output that cannot play",
       {2},
       1,
       false,
       {"output 2 \"Morvane out 1\" (alsa) cannot play: no ALSA sequencer",
        "these can play: output 3 \"Capture\" (capture); choose one with --output N"}},
      {"nothing to play needs no output", {}, std::nullopt, true, {}},
  };
  for (const auto& c : cases) {
    const OutputCheck check = check_outputs(outputs, c.used, c.chosen);
    EXPECT_EQ(check.ok, c.ok) << c.name;
    EXPECT_EQ(check.lines, c.lines) << c.name;
  }
  // With nothing to suggest, the closing line changes; only that line is checked here.
  const std::vector<OutputState> none = {{"Built-in synth", "synth", false, "no audio device"}};
  EXPECT_EQ(check_outputs(none, std::vector<int>{0}, std::nullopt).lines.back(),
            "no output of the driver can play");
}

TEST(PlayOptions, StopSignalsAskTheRunToStopAndThenComeBack) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction before {};
    // A null new action only reads the present handler, leaving it in place for the comparison
    // below.
    sigaction(number, nullptr, &before);
    {
      // The inner scope ends the object's life before the handler is read again. Each round must
      // start from 0 although the previous one ended with a signal received.
      const StopSignals signals;
      EXPECT_EQ(StopSignals::received(), 0);
      std::raise(number);  // handled: the test goes on
      EXPECT_EQ(StopSignals::received(), number);
    }
    struct sigaction after {};
    sigaction(number, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << number;
  }
}

}  // namespace
}  // namespace morvane::cli
