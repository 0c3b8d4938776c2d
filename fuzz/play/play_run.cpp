/*
 * Plays the bytes of one run on a fresh game and returns the first finding along with the latest
 * steps. The frames that steps and the final settling ask for go through one callback, which puts
 * the checks and the coverage around each. The game lives in globals of the process, so runs must
 * follow one another, and a run ends its game before it returns.
 */
#include "play/play_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "play/game_checks.h"
#include "play/game_session.h"
#include "play/game_steps.h"
#include "scene/location.h"
#include "scene/scene.h"

namespace {

constexpr std::size_t kStepsKept = 24;

[[noreturn]] void CannotPlay(const std::string& why) {
  std::fprintf(stderr, "the game cannot be played here: %s\n", why.c_str());
  std::exit(2);
}

// A finding that holds one of the texts of DK4_PLAY_KNOWN ("|" between them) is a fault known and
// being mended: it is counted under that text, not reported, and the run ends there. The text, or
// an empty one.
std::string Known(const std::string& finding) {
  const char* known = std::getenv("DK4_PLAY_KNOWN");
  if (!known || !known[0] || finding.empty()) return "";
  const std::string texts = known;
  // An end that is not found is taken as the end of the text, so the last entry needs no separator
  // after it. Empty entries, as in "a||b", are skipped because an empty text is found in every
  // finding.
  for (size_t start = 0; start <= texts.size();) {
    const size_t end = std::min(texts.find('|', start), texts.size());
    const std::string text = texts.substr(start, end - start);
    if (!text.empty() && finding.find(text) != std::string::npos) return text;
    start = end + 1;
  }
  return "";
}

}  // namespace

const GameNames& PreparePlay() {
  // Runs on the first call only. The names are read while a game is up, and the object is never
  // freed, so the returned reference stays valid for the life of the process.
  static const GameNames* names = [] {
    if (std::string why = OpenGameProcess(); !why.empty()) CannotPlay(why);
    if (std::string why = BeginGame(0); !why.empty()) CannotPlay(why);
    auto* read = new GameNames(ReadGameNames());
    EndGame();
    return read;
  }();
  return *names;
}

PlayResult PlayBytes(const std::uint8_t* data, std::size_t size, PlayCoverage& coverage, bool trace) {
  const GameNames& names = PreparePlay();
  PlayResult result;
  std::uint32_t seed = 0;
  // The low byte comes first: 1, 2, 0, 0 gives 513. Bytes missing from a short input count as
  // zero, and such a run has no steps.
  for (std::size_t i = 0; i < 4 && i < size; ++i) seed |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  ResetSteps();
  if (std::string why = BeginGame(seed); !why.empty()) {
    result.finding = why;
    EndGame();
    return result;
  }
  GameChecks checks;
  checks.Begin();
  ++coverage.runs;
  // The frame total belongs to the process, so the run's own frames are counted from here. The
  // first start-up is left out, but the start-up frames of a restart below count towards the
  // limit.
  const std::uint64_t firstFrame = TotalTime().frames;
  const FrameRunner frame = [&](float dt, bool paint) {
    // Observing comes before the frame, so that events now waiting are seen before the frame can
    // take them off their queues.
    coverage.Observe();
    checks.BeforeFrame();
    RunFrame(dt, paint);
    checks.OnFrame(dt);
    ++coverage.frames;
  };
  auto note = [&](std::string what) {
    if (trace)
      std::printf("  %s [frame %llu, %s]\n", what.c_str(), static_cast<unsigned long long>(TotalTime().frames - firstFrame),
                  TheCurrentScene ? TheCurrentScene->name : "no scene");
    result.steps.push_back(std::move(what));
    if (result.steps.size() > kStepsKept) result.steps.erase(result.steps.begin());
  };

  StepReader reader(size > 4 ? data + 4 : data, size > 4 ? size - 4 : 0);
  for (std::size_t n = 0; n < kMaxSteps && !reader.AtEnd(); ++n) {
    // The limit is looked at between steps, so the step that crosses it still runs to its end.
    if (TotalTime().frames - firstFrame > kMaxFrames) break;
    if (!GameRunning()) {
      // The game quit: the player starts it again, and the steps go on.
      note("the game quit; it starts again");
      EndGame();
      // The seed depends on the step's number, so a restarted game differs from the first, yet the
      // same bytes give the same seeds.
      if (std::string why = BeginGame(seed + static_cast<std::uint32_t>(n)); !why.empty()) {
        result.finding = why;
        break;
      }
      checks.Begin();
    }
    const Step step = reader.Next();
    if (step.kind == kStepRoundTrip) {
      note("save and load straight back");
      result.finding = checks.RoundTrip();
    } else {
      note(PerformStep(step, names, frame));
    }
    ++coverage.steps;
    coverage.Observe();
    // A finding of the round trip is kept, and AfterStep is asked only when there is none.
    if (result.finding.empty()) result.finding = checks.AfterStep();
    if (!result.finding.empty()) break;
  }
  if (result.finding.empty() && GameRunning()) {
    note("settle");
    result.finding = checks.Settle(frame);
  }
  coverage.Observe();
  for (const auto& [what, count] : checks.excused) coverage.excused[what] += count;
  // This comes after the settling so that its findings are matched against the known texts too.
  if (const std::string known = Known(result.finding); !known.empty()) {
    ++coverage.excused["a known fault: " + known];
    result.finding.clear();
  }
  EndGame();
  return result;
}

std::vector<std::uint8_t> RunBytes(std::uint32_t seed, const std::vector<std::uint8_t>& steps) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
  out.insert(out.end(), steps.begin(), steps.end());
  return out;
}
