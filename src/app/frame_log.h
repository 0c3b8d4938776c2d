// Frame times of a whole run, for judging how a played game feels: with the environment variable
// DK4_FRAME_LOG naming a file, every world update appends a line "<scene name>\t<seconds>".
#pragma once

// Called once per updated frame with the current scene's name (empty without a scene).
void LogFrameTime(const char* scene, float seconds);
