// Stand-ins for services that other parts of the game provide; each goes once the real one exists.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>


inline int EvalCondition(const char* condition) {
  return !condition || !condition[0] || std::strcmp(condition, "1") == 0;
}

inline int GraphicsSetting = 1;

