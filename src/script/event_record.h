// One scripted event: a verb and up to four words, each at most 63 characters.
#pragma once

constexpr int kEventWordSize = 64;

struct EventRecord {
  char verb[kEventWordSize] = {};
  char arg1[kEventWordSize] = {};
  char arg2[kEventWordSize] = {};
  char arg3[kEventWordSize] = {};
  char arg4[kEventWordSize] = {};
};
