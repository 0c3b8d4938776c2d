// Every location of the demo loaded behind its loading screen, as a location after the first
// loads, by the game's own loop. Each frame is timed whole (update, draw and present); a loading
// frame is one from the frame that runs the "location" verb to the one in which its event
// completes and the entry scene is drawn for the first time. For the slowest location (the one
// whose scene files take the game's thread the most processor time to read, in the frames that
// read them) the longest loading frame is printed beside the median one.
//
// The first visit of each location comes first and is reported apart: the software renderer
// compiles its shaders for each new combination of drawing states on first use, once a process
// (and mostly once ever, through its shader cache on disk), which is the driver's work and not the
// game's. Needs a display (Xvfb and SDL_VIDEODRIVER=x11).
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "peer.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "support/demo_game.h"
#include "support/opened_once.h"
#include "support/thread_clock.h"
#include "ui/interface.h"

namespace {

// Frames that the entry scene must go on being drawn after its load, for the load to count.
constexpr int kFramesAfterLoad = 5;
constexpr int kMostFrames = 3000;

// One iteration of the game's loop, timed whole.
double TimedFrame() {
  IsAppActive = 1;
  const auto start = std::chrono::steady_clock::now();
  RunLoopIteration();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool Loading() {
  return TheLocationLoadInProgress || (TheEventQueue->current && strcasecmp(TheEventQueue->current->verb, "location") == 0);
}

// The start-up movies and the title, after which every location loads behind a loading screen.
bool PlayStartUp() {
  for (int frame = 0; frame < kMostFrames; ++frame) {
    if (!TheEventQueue->busy && !Loading() && TheCurrentScene) return true;
    TimedFrame();
  }
  return false;
}

struct Frames {
  std::vector<double> ms;
  double readingMs = 0;  // processor time of the frames that read, beyond a median loading frame's
  int loads = 0;
  double Longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  double ReadingPerLoad() const { return loads ? readingMs / loads : 0; }
};

// The frame to come reads scene files: the location's event is current, its files are not all
// read, and no fade holds the reading back.
bool Reads() {
  return TheEventQueue->current && strcasecmp(TheEventQueue->current->verb, "location") == 0 &&
         TheInterface->fadeMode == kFadeNone && TheInterface->loadingPercent >= 0 && TheInterface->loadingPercent < 100;
}

// Loads `name` once, adding its loading frames to `frames`; false when it never completes.
bool LoadOnce(const std::string& name, Frames& frames) {
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("location", name.c_str(), "0");
  ++frames.loads;
  int after = 0;
  std::vector<double> reading, other;
  for (int frame = 0; frame < kMostFrames && after < kFramesAfterLoad; ++frame) {
    const bool before = Loading(), reads = Reads();
    const double processor = ThreadSeconds();
    const double ms = TimedFrame();
    if (before || Loading()) {
      frames.ms.push_back(ms);
      (reads ? reading : other).push_back(1e3 * (ThreadSeconds() - processor));
    } else {
      ++after;
    }
  }
  const double usual = peer::Median(other);
  for (double p : reading) frames.readingMs += std::max(0.0, p - usual);
  return after == kFramesAfterLoad;
}

std::vector<std::string> DemoLocations(const std::filesystem::path& data) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data / "scenes"))
    if (entry.path().extension() == ".loc") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void BM_LocationLoadFrames(benchmark::State& state) {
  DemoGame* game = OpenedOnce<DemoGame>(state);
  if (!game) return;
  if (!PlayStartUp()) {
    state.SkipWithError("the title did not come up");
    return;
  }
  const std::vector<std::string> names = DemoLocations(game->data());
  std::map<std::string, Frames> first, later;
  for (const std::string& name : names)
    if (!LoadOnce(name, first[name])) {
      state.SkipWithError(("the location " + name + " did not load").c_str());
      return;
    }
  for (auto _ : state)
    for (const std::string& name : names)
      if (!LoadOnce(name, later[name])) {
        state.SkipWithError(("the location " + name + " did not load").c_str());
        return;
      }
  std::string slowest;
  for (const std::string& name : names) {
    const Frames& f = later[name];
    std::printf("%-20s reading %5.1f ms a load: longest loading frame %5.1f ms, median %4.1f ms; first visit %5.1f ms\n",
                name.c_str(), f.ReadingPerLoad(), f.Longest(), peer::Median(f.ms), first[name].Longest());
    if (slowest.empty() || f.ReadingPerLoad() > later[slowest].ReadingPerLoad()) slowest = name;
  }
  if (slowest.empty()) return;
  state.SetLabel(slowest);
  state.counters["longest_ms"] = later[slowest].Longest();
  state.counters["median_ms"] = peer::Median(later[slowest].ms);
  state.counters["first_visit_longest_ms"] = first[slowest].Longest();
}
BENCHMARK(BM_LocationLoadFrames)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
