// Start-up to the first painted frame: the program with the demo song against a bare Qt main
// window, each started as a fresh process in the same way (offscreen platform), in one run.
// Each is timed from its spawn to the byte it writes on a pipe once its window has painted;
// the run then waits for the process to end, which must end well.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the probe once; painted is when it said its window had painted.
bool run_probe(const char* mode, Clock::time_point& painted) {
  const std::string probe = std::string(MORVANE_PROBE);
  char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode), nullptr};
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  char byte = 0;
  const bool told = spawned && read(pipe_fds[0], &byte, 1) == 1;
  painted = Clock::now();
  close(pipe_fds[0]);
  if (!spawned) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds from the spawn to the first painted frame, or a negative number when it failed.
double time_to_paint(const char* mode) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("MORVANE_PROGRAM_DIR", MORVANE_BIN_DIR, 0);
  const auto start = Clock::now();
  Clock::time_point painted;
  if (!run_probe(mode, painted)) return -1;
  return std::chrono::duration<double>(painted - start).count();
}

void start_up(benchmark::State& state, const char* mode) {
  for (auto _ : state) {
    const double seconds = time_to_paint(mode);
    if (seconds < 0) {
      state.SkipWithError("the probe failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The two started in turns, the first of each pair swapped every round (bare, program,
// program, bare, ...), so that each is started as often right after itself as right after the
// other, and a shared machine's drift weighs on both alike. What ran just before matters: a
// bare window started after another starts faster, the program started after another slower,
// so the long runs of one kind above lean against the program. The medians and their ratio
// are the figures to read.
void BM_StartUpProgramAgainstBareInTurns(benchmark::State& state) {
  std::vector<double> bare, program;
  for (auto _ : state) {
    const bool bare_first = bare.size() % 2 == 0;
    const double first = time_to_paint(bare_first ? "bare" : "program");
    const double second = time_to_paint(bare_first ? "program" : "bare");
    if (first < 0 || second < 0) {
      state.SkipWithError("the probe failed");
      return;
    }
    bare.push_back(bare_first ? first : second);
    program.push_back(bare_first ? second : first);
    state.SetIterationTime(first + second);
  }
  const double b = median(bare), p = median(program);
  state.counters["bare_ms"] = b * 1e3;
  state.counters["program_ms"] = p * 1e3;
  state.counters["ratio"] = p / b;
}

void BM_StartUpBareQtWindow(benchmark::State& state) {
  start_up(state, "bare");
}
void BM_StartUpProgramWithDemoSong(benchmark::State& state) {
  start_up(state, "program");
}

BENCHMARK(BM_StartUpBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartUpProgramWithDemoSong)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_StartUpProgramAgainstBareInTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
