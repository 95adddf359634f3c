// Start-up to the first painted frame: the program with the demo song against a bare Qt main
// window, each started as a fresh process in the same way (offscreen platform), in one run.
// Each is timed from its spawn to the byte it writes on a pipe once its window has painted;
// the run then waits for the process to end, which must end well.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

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

void start_up(benchmark::State& state, const char* mode) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("MORVANE_PROGRAM_DIR", MORVANE_BIN_DIR, 0);
  for (auto _ : state) {
    const auto start = Clock::now();
    Clock::time_point painted;
    if (!run_probe(mode, painted)) {
      state.SkipWithError("the probe failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
  }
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

}  // namespace

BENCHMARK_MAIN();
