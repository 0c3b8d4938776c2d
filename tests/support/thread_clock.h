// The processor time of the calling thread: what a piece of work costs it, however busy the machine.
#pragma once

#include <ctime>

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
