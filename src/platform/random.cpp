#include "platform/random.h"

#include <cmath>

namespace {

std::uint32_t seed = 1;

}  // namespace

void SeedRandom(std::uint32_t value) { seed = value; }

int Random() {
  seed = seed * 214013u + 2531011u;
  return static_cast<int>((seed >> 16) & 0x7FFFu);
}

float RandomInterval(float minimum, float maximum) {
  const double span = std::trunc(static_cast<double>(maximum) - static_cast<double>(minimum));
  // Wrapped to 16 bits like the stored count it stands for; spans a damaged file makes huge or
  // not a number give 0 instead of an undefined conversion.
  const double wrapped = std::isfinite(span) ? std::fmod(span, 65536.0) : 0.0;
  const auto n = static_cast<std::int16_t>(static_cast<std::int32_t>(wrapped));
  if (n == 0) return minimum;
  return minimum + static_cast<float>(Random() % n);
}
