// The worker threads behind RunInParts.
#include "host/granny/granny_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace granny {
namespace {

// Enough to finish a large call early even when some are slow to wake on a busy machine.
constexpr unsigned kMostWorkers = 5;
// Parts enough to share the work out evenly when some threads start late.
constexpr int kMostParts = 32;

class Workers {
 public:
  Workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = cores > 1 ? std::min(cores - 1, kMostWorkers) : 0;
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
  }

  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int Count() const { return int(threads_.size()); }

  // One caller at a time: the caller holds `use`. The caller takes parts too, so parts no
  // worker gets to soon (on a busy machine) are done on the calling thread.
  void Run(int count, int parts, PartFunction run, const void* context) {
    Call call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      call_ = {run, context, count, parts, call_.number + 1};
      call = call_;
      finished_ = 0;
      next_ = std::uint64_t(call.number) << 32;
    }
    start_.notify_all();
    DoParts(call);
    // The parts left are short and already running: waiting on the processor beats sleeping
    // and being woken late on a busy machine.
    while (finished_.load() != parts) {
    }
  }

  std::mutex use;

 private:
  struct Call {
    PartFunction run = nullptr;
    const void* context = nullptr;
    int count = 0, parts = 0;
    std::uint32_t number = 0;
    // Part k's first item; the parts differ in size by one at most.
    int PartBegin(int k) const { return int(std::int64_t(count) * k / parts); }
  };

  // Takes parts of the given call until none is left. A part is taken together with its call's
  // number, so a late worker never takes a part of the next call; and a call ends only once all
  // its parts are done, each part's output written before it counts as finished.
  void DoParts(const Call& call) {
    const std::uint64_t number = std::uint64_t(call.number) << 32;
    std::uint64_t next = next_.load();
    while ((next & ~0xFFFFFFFFull) == number && int(next & 0xFFFFFFFFu) < call.parts) {
      if (!next_.compare_exchange_weak(next, next + 1)) continue;
      const int part = int(next & 0xFFFFFFFFu);
      call.run(call.context, call.PartBegin(part), call.PartBegin(part + 1));
      ++finished_;
      next = next_.load();
    }
  }

  void Serve() {
    std::uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stopping_ || call_.number != seen; });
      if (stopping_) return;
      const Call call = call_;
      seen = call.number;
      lock.unlock();
      DoParts(call);
      lock.lock();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_;
  bool stopping_ = false;
  Call call_;  // the latest call, under mutex_
  std::atomic<std::uint64_t> next_ = 0;  // the call's number and its next part
  std::atomic<int> finished_ = 0;
};

}  // namespace

void RunInParts(int count, int minimumPart, PartFunction run, const void* context) {
  if (count <= 0) return;
  int parts = minimumPart > 0 ? count / minimumPart : 1;
  if (parts >= 2) {
    static Workers workers;  // started on the first call large enough, joined at exit
    parts = std::min(parts, kMostParts);
    std::unique_lock<std::mutex> busy(workers.use, std::try_to_lock);
    if (workers.Count() > 0 && busy.owns_lock()) return workers.Run(count, parts, run, context);
  }
  run(context, 0, count);
}

}  // namespace granny
