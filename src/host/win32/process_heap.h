// How the process heap treats freed memory.
#pragma once

// Freed memory stays with the process for the next request instead of going back to the system:
// the game loads and drops pictures and models of megabytes, and every page handed back costs a
// page fault when it is taken again (a few milliseconds a picture). Called once at start-up.
void KeepFreedHeapMemory();
