// Lets tests and the whole-game play make the processor time a thread reads repeatable, so that
// what is done in slices of it (a scene file read over several frames) comes out the same in every
// run, however busy the machine.
#pragma once

namespace threadstest {

// From now on each GetThreadTimes of the calling thread reports `seconds` more than the one before,
// whatever the thread did in between; 0 gives the real time back.
void SetThreadTimeStep(double seconds);

}  // namespace threadstest
