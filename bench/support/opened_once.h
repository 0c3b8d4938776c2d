// The one game of a benchmark program: its window and globals exist once a process.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// The T of the program, opened with T::Open(std::string* why) at the first call and kept; null,
// with the benchmark skipped for the reason, when it does not open.
template <typename T>
T* OpenedOnce(benchmark::State& state) {
  static std::string why;
  static T* opened = [] {
    auto* t = new T;
    if (!t->Open(&why)) {
      delete t;
      return static_cast<T*>(nullptr);
    }
    return t;
  }();
  if (!opened) state.SkipWithError(why.c_str());
  return opened;
}
