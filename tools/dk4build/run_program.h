// Runs the outside programs the builder hands work to (ffmpeg, rsvg-convert, espeak-ng).
#pragma once

#include <string>
#include <vector>

// Runs args[0] (looked up on PATH) with the arguments and waits for it: its exit status, or -1
// when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& args);

// Whether a program of that name is on PATH.
bool HaveProgram(const std::string& name);
