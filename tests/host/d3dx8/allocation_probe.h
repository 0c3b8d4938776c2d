// The largest single heap request this test program made since the last reset, so a test can
// show that a decoder did not allocate what a damaged header claimed.
#pragma once

#include <cstddef>

void ResetLargestAllocation();
std::size_t LargestAllocation();
