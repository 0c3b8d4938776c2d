// Lets tests stand between the game and the disc: every removal, rename and move of a data file is
// shown to a hook first, which may refuse it. Refusing a change and every one after it leaves the
// disc as a process killed at that instant would.
#pragma once

#include <functional>

namespace filestest {

// `to` is null for a removal. A refused change fails (errno EIO) and touches nothing.
using FileChangeHook = std::function<bool(const char* from, const char* to)>;

// Replaces the hook; an empty one lets every change through.
void SetFileChangeHook(FileChangeHook hook);

}  // namespace filestest
