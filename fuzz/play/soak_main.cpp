// The soak: random play of the whole game for a given time, outside libFuzzer. Each run is a fresh
// game playing the steps of bytes drawn from its seed (now and then after the start of a corpus
// input, which brings it deeper into the game); runs go on in a child process, so that a
// sanitizer report or a hang ends one child, is reported with the seed of its run, and the next
// child goes on. At the end it prints steps per second and what the play reached.
//
//   dk4soak SECONDS [--from SEED]    soak; a finding names the seed that plays it again
//   dk4soak --seed SEED [--trace]    plays one run of the soak here, step by step with --trace
//   dk4soak --write SEED FILE        writes that run's bytes, an input for the fuzz target
//   dk4soak --replay FILE [--trace]  plays a fuzz target's input
//   dk4soak --seeds FOLDER [NAME] [--trace]  records the fuzz target's seed corpus into FOLDER
//
// DK4_PLAY_KNOWN="text|text" counts a finding that holds one of the texts as a known fault being
// mended, rather than reporting it.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "play/game_session.h"
#include "play/play_run.h"
#include "play/seed_plays.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A run of this long that says nothing has hung.
constexpr int kHangSeconds = 300;

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::vector<std::vector<std::uint8_t>> ReadCorpus() {
  std::vector<std::vector<std::uint8_t>> inputs;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(DK4_SOURCE_DIR) / "fuzz" / "corpus" / "game", ec))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// The bytes of the soak's run `seed`: random steps, every other run after the start of a corpus
// input.
std::vector<std::uint8_t> SoakBytes(std::uint32_t seed) {
  static const std::vector<std::vector<std::uint8_t>> corpus = ReadCorpus();
  std::uint64_t state = seed;
  std::vector<std::uint8_t> bytes;
  if (!corpus.empty() && SplitMix(state) % 2 == 0) {
    const std::vector<std::uint8_t>& input = corpus[SplitMix(state) % corpus.size()];
    bytes.assign(input.begin(), input.begin() + static_cast<long>(4 + SplitMix(state) % std::max<size_t>(1, input.size() - 4)));
  } else {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
  }
  const size_t random = 500 + SplitMix(state) % 4000;
  for (size_t i = 0; i < random; ++i) bytes.push_back(static_cast<std::uint8_t>(SplitMix(state)));
  return bytes;
}

void PrintFinding(const std::string& who, const PlayResult& result) {
  std::printf("finding (%s): %s\n  the last steps:\n", who.c_str(), result.finding.c_str());
  for (const std::string& step : result.steps) std::printf("    %s\n", step.c_str());
}

int PlayHere(const std::vector<std::uint8_t>& bytes, const std::string& who, bool trace) {
  PreparePlay();
  PlayCoverage coverage;
  const Clock::time_point start = Clock::now();
  const PlayResult result = PlayBytes(bytes.data(), bytes.size(), coverage, trace);
  std::printf("%s: %llu steps, %llu frames in %.1f s\n", who.c_str(), static_cast<unsigned long long>(coverage.steps),
              static_cast<unsigned long long>(coverage.frames),
              std::chrono::duration<double>(Clock::now() - start).count());
  std::printf("%s", coverage.Report(PreparePlay()).c_str());
  if (result.finding.empty()) return 0;
  PrintFinding(who, result);
  return 1;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = '\x1e';
  return text;
}

std::string Lines(std::string text) {
  for (char& c : text)
    if (c == '\x1e') c = '\n';
  return text;
}

// The child: runs from `seed` on until the deadline, reporting each run on `out`.
[[noreturn]] void Child(int out, std::uint32_t seed, Clock::time_point deadline) {
  std::FILE* report = fdopen(out, "w");
  PreparePlay();
  for (; Clock::now() < deadline; ++seed) {
    std::fprintf(report, "run %u\n", seed);
    std::fflush(report);
    PlayCoverage coverage;
    const std::vector<std::uint8_t> bytes = SoakBytes(seed);
    const PlayResult result = PlayBytes(bytes.data(), bytes.size(), coverage);
    if (!result.finding.empty()) {
      std::string text = result.finding + "\n  the last steps:";
      for (const std::string& step : result.steps) text += "\n    " + step;
      std::fprintf(report, "finding %u %s\n", seed, OneLine(text).c_str());
    }
    std::fprintf(report, "done %u %s\n", seed, coverage.Serialize().c_str());
    std::fflush(report);
  }
  std::fclose(report);
  _exit(0);
}

std::string Tail(const fs::path& log, size_t lines) {
  std::ifstream in(log);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  std::string out;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += "    " + all[i] + "\n";
  return out;
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

int Soak(double seconds, std::uint32_t seed) {
  const fs::path folder = fs::path(DK4_BINARY_DIR) / "soak";
  fs::create_directories(folder);
  if (std::string why = PrepareGameData(); !why.empty()) {
    std::fprintf(stderr, "the game cannot be played here: %s\n", why.c_str());
    return 2;
  }
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  PlayCoverage total;
  int findings = 0;
  while (Clock::now() < deadline) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 2;
    const fs::path log = folder / ("child-" + std::to_string(seed) + ".log");
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipeEnds[0]);
      std::freopen(log.c_str(), "w", stderr);
      Child(pipeEnds[1], seed, deadline);
    }
    close(pipeEnds[1]);
    std::FILE* in = fdopen(pipeEnds[0], "r");
    std::uint32_t running = seed;
    bool hung = false, runEnded = true;
    std::string line;
    while (true) {
      pollfd wait{pipeEnds[0], POLLIN, 0};
      if (poll(&wait, 1, kHangSeconds * 1000) == 0) {
        hung = true;
        kill(pid, SIGKILL);
        break;
      }
      char buffer[65536];
      if (!std::fgets(buffer, sizeof buffer, in)) break;
      line = buffer;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.rfind("run ", 0) == 0) {
        running = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
        runEnded = false;
      } else if (line.rfind("finding ", 0) == 0) {
        const char* text = std::strchr(line.c_str() + 8, ' ');
        std::printf("finding (seed %u): %s\n  again: dk4soak --seed %u\n", running, Lines(text ? text + 1 : "").c_str(),
                    running);
        WriteBytes(folder / ("finding-" + std::to_string(running)), SoakBytes(running));
        ++findings;
      } else if (line.rfind("done ", 0) == 0) {
        const char* text = std::strchr(line.c_str() + 5, ' ');
        total.Merge(PlayCoverage::Parse(text ? text + 1 : ""));
        runEnded = true;
      }
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    const bool died = hung || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (died && !runEnded) {
      std::printf("finding (seed %u): %s\n%s  again: dk4soak --seed %u\n", running,
                  hung ? "the run hung" : "the game died (a sanitizer report or a crash):", Tail(log, 40).c_str(),
                  running);
      WriteBytes(folder / ("finding-" + std::to_string(running)), SoakBytes(running));
      ++findings;
    }
    std::fflush(stdout);
    seed = running + 1;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("soak: %.0f s, %llu runs, %llu steps (%.1f steps a second), %llu frames, %d findings\n", elapsed,
              static_cast<unsigned long long>(total.runs), static_cast<unsigned long long>(total.steps),
              static_cast<double>(total.steps) / elapsed, static_cast<unsigned long long>(total.frames), findings);
  std::printf("the next soak may start with --from %u\n", seed);
  // The names come from the game's own data, read here once the soak is over.
  std::fflush(stdout);
  if (std::string why = OpenGameProcess(); why.empty()) std::printf("%s", total.Report(PreparePlay()).c_str());
  return findings ? 1 : 0;
}

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Usage() {
  std::fprintf(stderr,
               "usage: dk4soak SECONDS [--from SEED] | --seed SEED [--trace] | --write SEED FILE |"
               " --replay FILE [--trace] | --seeds FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  const bool trace = argc > 3 && std::strcmp(argv[3], "--trace") == 0;
  if (mode == "--seed" && argc >= 3) {
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    return PlayHere(SoakBytes(seed), "seed " + std::string(argv[2]), trace);
  }
  if (mode == "--write" && argc >= 4) {
    WriteBytes(argv[3], SoakBytes(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10))));
    return 0;
  }
  if (mode == "--replay" && argc >= 3) return PlayHere(ReadFile(argv[2]), argv[2], trace);
  if (mode == "--seeds" && argc >= 3)
    return RecordSeedPlays(argv[2], argc >= 4 && argv[3][0] != '-' ? argv[3] : nullptr,
                           std::strcmp(argv[argc - 1], "--trace") == 0);
  const double seconds = std::atof(argv[1]);
  if (seconds <= 0) return Usage();
  const std::uint32_t from = argc >= 4 && std::strcmp(argv[2], "--from") == 0
                                 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10))
                                 : static_cast<std::uint32_t>(std::time(nullptr));
  return Soak(seconds, from);
}
