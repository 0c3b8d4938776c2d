// The game's one diagnostic channel. This build discards every message.
#pragma once

void Log(const char* format, ...);
