// The heaviest demo scene, the beach with its characters, a frame at a time: the heap allocations
// of a frame in the steady state, counted by this program's own malloc and operator new; and the
// frames a second on the software renderer with the game's own processor time a frame (the update,
// and the draw submission with the skinning). Needs a display (Xvfb and SDL_VIDEODRIVER=x11).
// With DK4_TRACE_ALLOCATIONS set, the call stack of every allocation the game makes while counted
// goes to standard error.
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "support/beach_scene.h"
#include "support/opened_once.h"
#include "support/thread_clock.h"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

// The loaded modules, to tell the game's allocations (made by this program's code, through the C
// and C++ run times or directly) from those that the libraries behind the stand-ins make inside
// their own calls.
enum class ModuleKind { kProgram, kRunTime, kLibrary };
struct Module {
  std::uintptr_t start, end;
  char name[64];
  ModuleKind kind;
};
Module modules[4096];
int moduleCount = 0;

ModuleKind KindOf(const char* name) {
  if (name[0] == '\0') return ModuleKind::kProgram;
  for (const char* runtime : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"})
    if (std::strncmp(name, runtime, std::strlen(runtime)) == 0) return ModuleKind::kRunTime;
  return ModuleKind::kLibrary;
}

int AddModule(dl_phdr_info* info, std::size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum && moduleCount < 4096; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    Module& m = modules[moduleCount++];
    m.start = info->dlpi_addr + segment.p_vaddr;
    m.end = m.start + segment.p_memsz;
    const char* slash = std::strrchr(info->dlpi_name, '/');
    std::snprintf(m.name, sizeof m.name, "%s", slash ? slash + 1 : info->dlpi_name);
    m.kind = KindOf(m.name);
  }
  return 0;
}

const Module* ModuleOf(const void* address) {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  for (int i = 0; i < moduleCount; ++i)
    if (a >= modules[i].start && a < modules[i].end) return &modules[i];
  return nullptr;
}

// Only the measuring thread counts (the sound mixer runs on uncounted): the game's allocations,
// and per library those made inside its calls.
struct LibraryCount {
  const char* name;
  long count;
};
thread_local bool counting = false;
thread_local bool inCount = false;
long gameAllocations = 0;
LibraryCount libraries[64];
int libraryCount = 0;
const bool traceGame = std::getenv("DK4_TRACE_ALLOCATIONS") != nullptr;

// Called straight from an allocator entry, so the entry's caller is frame 2 of the stack. The
// first frame below it outside the run times says whose allocation it is.
__attribute__((noinline)) void Count() {
  if (!counting || inCount) return;
  inCount = true;
  void* frames[64];
  const int n = backtrace(frames, 64);
  const char* library = nullptr;
  bool game = false;
  for (int i = 2; i < n && !game && !library; ++i) {
    const Module* m = ModuleOf(frames[i]);
    if (!m)
      library = "generated code";
    else if (m->kind == ModuleKind::kProgram)
      game = true;
    else if (m->kind == ModuleKind::kLibrary)
      library = m->name;
  }
  if (game) {
    ++gameAllocations;
    if (traceGame) {
      static const char rule[] = "---- allocation\n";
      (void)!write(2, rule, sizeof rule - 1);
      backtrace_symbols_fd(frames, n, 2);
    }
  } else if (library) {
    int k = 0;
    while (k < libraryCount && libraries[k].name != library) ++k;
    if (k == libraryCount && libraryCount < 64) libraries[libraryCount++] = {library, 0};
    if (k < libraryCount) ++libraries[k].count;
  }
  inCount = false;
}

void StartCounting() {
  if (moduleCount == 0) dl_iterate_phdr(AddModule, nullptr);
  void* warm[4];
  backtrace(warm, 4);  // the unwinder loads itself outside the count
  gameAllocations = 0;
  libraryCount = 0;
}

}  // namespace

extern "C" __attribute__((noinline)) void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" __attribute__((noinline)) void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
extern "C" __attribute__((noinline)) void* realloc(void* p, std::size_t size) {
  Count();
  return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }

// Each entry counts itself, so that its caller is always the second frame below the count.
void* operator new(std::size_t size) {
  Count();
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  Count();
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }

namespace {

// Processor time spent inside the OpenGL driver's drawing, clearing and upload calls, which are
// the driver's work and not the game's; the calls are this program's own, passed on to the driver.
double driverSeconds = 0;

template <typename Function, typename... Args>
void InDriver(const char* name, Args... args) {
  static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  const double start = ThreadSeconds();
  next(args...);
  driverSeconds += ThreadSeconds() - start;
}

}  // namespace

extern "C" {
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  InDriver<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays", mode, first, count);
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  InDriver<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements", mode, count, type, indices);
}
void glClear(GLbitfield mask) { InDriver<void (*)(GLbitfield)>("glClear", mask); }
void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const void* pixels) {
  InDriver<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
      "glTexImage2D", target, level, internal, w, h, border, format, type, pixels);
}
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                     const void* pixels) {
  InDriver<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
      "glTexSubImage2D", target, level, x, y, w, h, format, type, pixels);
}
}

namespace {

constexpr float kFrameSeconds = 1.0f / 60;

BeachScene* Beach(benchmark::State& state) { return OpenedOnce<BeachScene>(state); }

void Frame(BeachScene& beach) {
  beach.Update(kFrameSeconds);
  beach.Render();
  beach.Present();
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the game's allocations in the frames of `state`, telling the steady ones from those in
// which something begins.
void CountFrames(benchmark::State& state, BeachScene& beach) {
  StartCounting();
  long steadyFrames = 0, steadyAllocations = 0, beginningFrames = 0, beginningAllocations = 0;
  for (auto _ : state) {
    beach.KeepBusy();
    const std::uint64_t begun = beach.Beginnings();
    const long before = gameAllocations;
    counting = true;
    Frame(beach);
    counting = false;
    const long made = gameAllocations - before;
    if (beach.Beginnings() == begun) {
      ++steadyFrames;
      steadyAllocations += made;
    } else {
      ++beginningFrames;
      beginningAllocations += made;
    }
  }
  const double frames = double(steadyFrames + beginningFrames);
  // The target: nothing at all in a frame in which nothing begins.
  state.counters["steady_frames"] = double(steadyFrames);
  state.counters["steady_allocations"] = double(steadyAllocations);
  // Frames in which an animation, an event, a line or a walk begins allocate what they begin.
  state.counters["beginning_frames"] = double(beginningFrames);
  state.counters["beginning_allocations"] = double(beginningAllocations);
  for (int k = 0; k < libraryCount; ++k)
    state.counters[std::string(libraries[k].name) + "/frame"] = double(libraries[k].count) / frames;
}

// Ten seconds of the scene first, so that every picture, model, animation, sound and buffer it
// uses is loaded and every pool has grown to its size; then each iteration is one frame.
void BM_BeachFrameAllocations(benchmark::State& state) {
  BeachScene* beach = Beach(state);
  if (!beach) return;
  for (int i = 0; i < 600; ++i) {
    beach->KeepBusy();
    Frame(*beach);
  }
  CountFrames(state, *beach);
}
BENCHMARK(BM_BeachFrameAllocations)->Iterations(1200)->Unit(benchmark::kMillisecond);

// Frames a second of the whole frame (wall time, target 60 or more), and the processor time a
// frame of the game's own work (target under 2 ms): the update, and the draws up to the present
// (skinning and the translation of every draw included) less the driver's time inside them.
void BM_BeachFrame(benchmark::State& state) {
  BeachScene* beach = Beach(state);
  if (!beach) return;
  double update = 0, draw = 0, driver = 0, present = 0;
  long frames = 0;
  const double start = WallSeconds();
  for (auto _ : state) {
    beach->KeepBusy();
    const double t0 = ThreadSeconds();
    beach->Update(kFrameSeconds);
    const double t1 = ThreadSeconds();
    driverSeconds = 0;
    beach->Render();
    const double t2 = ThreadSeconds();
    driver += driverSeconds;
    beach->Present();
    const double t3 = ThreadSeconds();
    update += t1 - t0, draw += t2 - t1, present += t3 - t2;
    ++frames;
  }
  const double wall = WallSeconds() - start, n = double(frames);
  state.counters["fps"] = n / wall;
  state.counters["game_cpu_ms"] = 1000 * (update + draw - driver) / n;
  state.counters["update_ms"] = 1000 * update / n;
  state.counters["draw_ms"] = 1000 * (draw - driver) / n;
  state.counters["driver_draw_ms"] = 1000 * driver / n;
  state.counters["present_ms"] = 1000 * present / n;
}
BENCHMARK(BM_BeachFrame)->MinTime(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// A movie's frames copied onto the back buffer, after its first second; it ends the beach, so it
// runs last.
void BM_MovieFrameAllocations(benchmark::State& state) {
  BeachScene* beach = Beach(state);
  if (!beach) return;
  beach->PlayMovie();
  for (int i = 0; i < 60; ++i) Frame(*beach);
  CountFrames(state, *beach);
}
BENCHMARK(BM_MovieFrameAllocations)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
