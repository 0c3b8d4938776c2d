// The demo's beach ("Chapter1Beach", scene "beach") as it will play once its characters arrive,
// written for the benchmarks with the data builder's picture canvas and glTF writer: the beach
// picture, clouds scrolling, the surf, the lamp and the crab as flip-books, sparkles and smoke,
// hot spots, Dekkel walking with Orlisa following him, Gorvin in his trousers by the hut with an
// idle script, idles and blinks, speaking a long voiced line under its caption, the hut door and
// the brush; and a start-up movie. The game runs as it runs itself: its window at 800 x 600 (so frames take the direct
// present path on X11), its device, its start-up, and the location loaded by its own verb.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class WalkingCharacter;
class Dialogue;
class TempDataDir;
class ScopedUserFolders;

class BeachScene {
 public:
  BeachScene();
  ~BeachScene();
  BeachScene(const BeachScene&) = delete;
  BeachScene& operator=(const BeachScene&) = delete;

  // Writes the data, starts the game and loads the beach, whose entry rule starts the line and
  // the walk. False, with the reason, when the game cannot start here.
  bool Open(std::string* why);

  // The parts of one frame of the game's loop.
  void Update(float dt);  // the world, the queues, the overlay and the sound
  void Render();          // the frame's draws
  void Present();

  // The start-up movie "intro" (eight seconds of 640 x 480 at 25 frames a second, with sound)
  // takes over the screen from the beach, as the "movie" verb plays it.
  void PlayMovie();

  // Keeps the scene as it should be measured, the way a player would: sends Dekkel back across
  // the beach once he arrives, and has Gorvin say his line again once it ends.
  void KeepBusy();
  // Whether Dekkel walks, Orlisa follows and the line is spoken.
  bool Busy() const;
  // A digest of what has begun so far: the animations and controls of every model, the events of
  // every queue, the lines spoken and the walks' goals. It changes in a frame in which something
  // begins, and stays the same in a frame in which everything only goes on.
  std::uint64_t Beginnings() const;

  WalkingCharacter* player() const { return player_; }
  WalkingCharacter* follower() const { return follower_; }

 private:
  std::unique_ptr<ScopedUserFolders> folders_;
  std::unique_ptr<TempDataDir> data_;
  bool started_ = false;
  WalkingCharacter* player_ = nullptr;
  WalkingCharacter* follower_ = nullptr;
  int walks_ = 0;
};
