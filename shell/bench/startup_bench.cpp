// Start-up to the first painted frame: the program with the demo song against a bare Qt main
// window, each started as a fresh process in the same way (offscreen platform), in one run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

bool run_probe(const char* mode) {
  const std::string probe = std::string(MORVANE_PROBE);
  char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, probe.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void start_up(benchmark::State& state, const char* mode) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("MORVANE_PROGRAM_DIR", MORVANE_BIN_DIR, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!run_probe(mode)) {
      state.SkipWithError("the probe failed");
      return;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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
