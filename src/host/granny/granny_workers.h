// A few worker threads, started once, that share large pieces of work with the calling thread.
#pragma once

namespace granny {

using PartFunction = void (*)(const void* context, int begin, int end);

// Runs run(context, begin, end) over [0, count) split into parts of at least minimumPart items,
// shared by the calling thread and the workers. Returns once every part is done. Work too small to split, a machine of one core, or
// a second caller while the workers are busy runs on the calling thread alone.
void RunInParts(int count, int minimumPart, PartFunction run, const void* context);

}  // namespace granny
