// A measured operation beside its peer: the two run alternately in every iteration, so both see
// the same machine, and the medians of both are reported with their ratio (ours / peer). The
// benchmark's own time is ours alone; register it with UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace peer {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <typename Ours, typename Peer>
void RunBesidePeer(benchmark::State& state, Ours&& ours, Peer&& peer) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> oursMs, peerMs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    peer();
    const auto t2 = Clock::now();
    oursMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    peerMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double a = Median(oursMs), b = Median(peerMs);
  state.counters["ours_ms"] = a;
  state.counters["peer_ms"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
}

}  // namespace peer
