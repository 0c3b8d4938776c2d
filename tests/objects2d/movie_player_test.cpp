// Full-screen movies through the real event queue, device and video stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "app/device.h"
#include "app/render.h"
#include "app/settings.h"
#include "app/window.h"
#include "host/d3d8/d3d8.h"
#include "host/granny/clock_testing.h"
#include "objects2d/movie_player.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "support/app_window.h"
#include "support/data_files.h"

namespace {

// A video made with the ffmpeg program: a solid colour, `frames` frames at 10 a second.
void MakeMovie(const std::string& name, int width, int height, int frames, const char* colour = "red") {
  std::filesystem::create_directories("movies");
  // The container is forced with -f avi because ffmpeg cannot tell it from the .bik ending, and -y
  // overwrites an earlier file without asking.
  std::string cmd = "ffmpeg -v error -y -f lavfi -i 'color=c=" + std::string(colour) + ":s=" + std::to_string(width) +
                    "x" + std::to_string(height) + ":r=10' -frames:v " + std::to_string(frames) +
                    " -c:v mpeg4 -q:v 2 -f avi 'movies/" + name + ".bik'";
  // A failed assertion here returns from this helper only, so the calling test records the failure
  // but carries on.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A picture of the screen taken at construction, so it must be built after the frame to be
// examined; it keeps its surface locked until it is destroyed.
struct FrontBuffer {
  IDirect3DSurface8* surface = nullptr;
  D3DLOCKED_RECT locked{};
  FrontBuffer() {
    TheDevice->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &surface);
    TheDevice->GetFrontBuffer(surface);
    surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  }
  ~FrontBuffer() {
    surface->UnlockRect();
    surface->Release();
  }
  DWORD At(int x, int y) const {
    // Pitch counts bytes, so the row offset is added to a byte pointer before the cast; x then
    // counts whole 32-bit pixels.
    return reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  }
};

// The limits leave room for colour shifts from lossy encoding, and alpha is ignored.
bool Reddish(DWORD p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }

class MovieTest : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    TheEventQueue = &queue_;
  }
  void TearDown() override {
    // The global is cleared while queue_ still exists, since members are destroyed only after
    // TearDown.
    TheEventQueue = nullptr;
    GameWindowTest::TearDown();
  }
  // Clock and queue advance by the same dt before drawing, and Present comes last so that a
  // FrontBuffer sees this frame. A dt of 0 still handles queued events.
  void Frame(float dt) {
    GrannyTestAdvanceClock(dt);
    queue_.Update(dt);
    RenderFrame(TheDevice);
    TheDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }
  ScopedDataDir dir_;
  EventQueue queue_;
};

}  // namespace

TEST(MovieVolume, FollowsTheSoundSetting) {
  // From 1 to 10 each step adds 3000: 7 gives 32767 - 3 * 3000 = 23767. Setting 0 stands apart at
  // 1000, where the same line would give 2767.
  struct Case {
    int setting;
    std::int32_t volume;
  } cases[] = {{0, 1000}, {1, 5767}, {7, 23767}, {10, 32767},
               // The settings file is read without a range test: what lies outside stays in range.
               {11, 32767}, {-1, 0}, {std::numeric_limits<int>::max(), 32767}, {std::numeric_limits<int>::min(), 0}};
  for (const auto& c : cases) EXPECT_EQ(MovieVolume(c.setting), c.volume) << c.setting;
}

TEST_F(MovieTest, PlaysToItsLastFrameThenCompletes) {
  MakeMovie("logo", 64, 48, 5);
  queue_.AddEvent("movie", "logo");
  queue_.AddEvent("lock");
  Frame(0.0f);
  ASSERT_NE(queue_.movie, nullptr);
  // The count starts at 1 for the frame that opened the movie; the limit of 100 turns a movie that
  // never ends into a failure instead of a hang.
  int frames = 1;
  while (queue_.movie && frames < 100) Frame(0.1f), ++frames;
  EXPECT_EQ(queue_.movie, nullptr);
  EXPECT_GE(frames, 5);  // paced at 10 frames a second, not decoded in one go
  EXPECT_LE(frames, 7);
  // The frame that ends the movie does not yet take the next event.
  ASSERT_FALSE(queue_.pending.empty());
  EXPECT_STREQ(queue_.pending.front().verb, "lock");
}

TEST_F(MovieTest, IsCentredOnABlackScreenAndNothingElseDraws) {
  MakeMovie("intro", 640, 480, 20);
  queue_.AddEvent("movie", "intro");
  Frame(0.0f);
  ASSERT_NE(queue_.movie, nullptr);
  FrontBuffer front;
  // Margins are (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60, so the picture covers x 80 to 719
  // and y 60 to 539.
  EXPECT_TRUE(Reddish(front.At(80, 60)));
  EXPECT_TRUE(Reddish(front.At(719, 539)));
  EXPECT_TRUE(Reddish(front.At(400, 300)));
  // The first four points lie one pixel beyond the left, top, right and bottom edges.
  for (auto [x, y] : {std::pair{79, 60}, {80, 59}, {720, 300}, {400, 540}, {0, 0}, {799, 599}})
    EXPECT_EQ(front.At(x, y), 0xFF000000u) << x << "," << y;
}

// Only the main queue's movie is drawn, polled and skipped, and a conversation's or an idle
// script's queue is no longer updated once the movie takes its scene: the main queue plays it.
TEST_F(MovieTest, AMovieOfAnotherQueueIsPlayedByTheMainQueue) {
  MakeMovie("story", 64, 48, 5);
  EventQueue other;
  other.AddEvent("movie", "story");
  other.AddEvent("lock");
  other.Update(0.0f);
  EXPECT_EQ(other.movie, nullptr);
  ASSERT_FALSE(other.pending.empty());
  EXPECT_STREQ(other.pending.front().verb, "lock");
  Frame(0.0f);
  ASSERT_NE(queue_.movie, nullptr);
  EXPECT_TRUE(Reddish(FrontBuffer().At(400, 300)));
  for (int frames = 0; queue_.movie && frames < 100; ++frames) Frame(0.1f);
  EXPECT_EQ(queue_.movie, nullptr);
  // Only the movie moved across; the "lock" behind it did not.
  EXPECT_TRUE(queue_.pending.empty());
}

TEST_F(MovieTest, KeyPressSkipsUnlessTheNameSaysLegal) {
  MakeMovie("intro", 32, 32, 50);
  MakeMovie("dk4legal", 32, 32, 50);
  for (const char* name : {"intro", "dk4legal"}) {
    SCOPED_TRACE(name);
    queue_.AddEvent("movie", name);
    Frame(0.0f);
    ASSERT_NE(queue_.movie, nullptr);
    queue_.SkipEvent(' ', 0);
    Frame(0.01f);
    Frame(0.01f);
    // Fifty frames last 5 seconds and only 0.02 have passed, so a movie that is gone was skipped,
    // not finished.
    EXPECT_EQ(queue_.movie == nullptr, std::string(name) == "intro");
    queue_.ClearEvents();
    delete queue_.movie;
    queue_.movie = nullptr;
  }
}

TEST_F(MovieTest, UnplayableVideosCompleteAtOnceAndLeaveNoScene) {
  MakeMovie("single", 32, 32, 1);
  WriteFileBytes("movies/broken.bik", std::string(2000, '\x11'));
  Scene scene;
  for (const char* name : {"missing", "broken", "single"}) {
    SCOPED_TRACE(name);
    // Set again for each name, because every pass ends with no current scene.
    TheCurrentScene = &scene;
    queue_.AddEvent("movie", name);
    queue_.AddEvent("update");
    Frame(0.0f);
    EXPECT_EQ(queue_.movie, nullptr);  // the movie ended at once
    Frame(0.0f);
    EXPECT_TRUE(queue_.pending.empty());  // and "update" found no scene
    EXPECT_EQ(TheCurrentScene, nullptr);
  }
}
