// The demo's heaviest scene, the beach of "Chapter1Beach", played from the demo data as the data
// builder makes it: the beach picture, clouds scrolling, the surf, the lamp and the crab as
// flip-books, sparkles and smoke, hot spots, the sun, the hut door, the brush, and Gorvin with his
// idle script, idles and blinks; the arrival conversation spoken under its captions; Dekkel walking
// across the sand and Orlisa following him. The game runs as
// it runs itself: its window at 800 x 600 (so frames take the direct present path on X11), its
// device, its start-up (see DemoGame), and the location loaded by its own verb.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DemoGame;
class WalkingCharacter;

class BeachScene {
 public:
  BeachScene();
  ~BeachScene();
  BeachScene(const BeachScene&) = delete;
  BeachScene& operator=(const BeachScene&) = delete;

  // Builds the demo data, starts the game, loads the beach and finds Dekkel and Orlisa on it. False,
  // with the reason, when the game cannot start here.
  bool Open(std::string* why);

  // The parts of one frame of the game's loop.
  void Update(float dt);  // the world, the queues, the overlay and the sound
  void Render();          // the frame's draws
  void Present();

  // Keeps the scene as it should be measured: sends Dekkel back across the sand once he arrives,
  // as a walk verb does, and starts the arrival conversation again once it ends.
  void KeepBusy();
  // Whether Dekkel walks, Orlisa follows and a line is spoken.
  bool Busy() const;
  // A digest of what has begun so far: the animations and controls of every model, the events of
  // every queue, the lines spoken and the walks' goals. It changes in a frame in which something
  // begins, and stays the same in a frame in which everything only goes on.
  std::uint64_t Beginnings() const;

  // The demo's start-up movie "intro" takes over the screen from the beach, as the "movie" verb
  // plays it.
  void PlayMovie();

 private:
  std::unique_ptr<DemoGame> game_;
  WalkingCharacter* dekkel_ = nullptr;
  WalkingCharacter* orlisa_ = nullptr;
  int walks_ = 0;
};
