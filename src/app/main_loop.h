// The main loop, its frame clock and the once-per-frame world update.
#pragma once

#include "host/granny/clock.h"

extern int IsRunning;    // the loop runs while non-zero
extern int IsAppActive;  // the world is updated only while the application is active
extern int IsDeviceLost; // a present reported the device lost; cleared by a successful reset
extern granny_system_clock FrameClock;      // clock at the top of this iteration
extern granny_system_clock LastFrameClock;  // clock at the top of the previous iteration

// Runs iterations until IsRunning is cleared.
void RunMainLoop();
// One iteration: clock, update (when active), invalidate, dispatch every pending message
// (the paint among them renders the frame).
void RunLoopIteration();

// One world update with the elapsed seconds, in a fixed order; also resets a lost device.
void FrameUpdate(float dt);

// Ends the loop after the current iteration.
void RequestQuit();
// Restarts the frame clock, so the time until now is not counted in the next frame.
void ResetFrameClock();
