// What must hold after every step of play, each failing with a message that says what went wrong:
// the game has a current scene (or a location load that ends soon), its queues stay short, a game
// saved and loaded straight back is the same game, and the player can act again soon unless a
// script keeps him waiting on purpose. Sanitizer reports end the process by themselves.
#pragma once

#include <map>
#include <string>

#include "play/game_steps.h"

// Frames (with time passing) and seconds of world time the player may wait for a game in which
// nothing moves on, for a game that keeps busy, and be without a scene, before the checks call it
// stuck.
constexpr int kStuckFrames = 100;
constexpr double kStuckSeconds = 300;
constexpr int kBusyFrames = 400;
constexpr double kBusySeconds = 1800;
constexpr int kNoSceneFrames = 200;
constexpr double kNoSceneSeconds = 60;
constexpr std::size_t kMaxQueueLength = 256;

class GameChecks {
 public:
  // A new game: nothing waited for yet.
  void Begin();
  // Before and after each frame: how long the player could not act and the game had no scene.
  void BeforeFrame();
  void OnFrame(float dt);
  // After each step: an empty text when every check holds, else the finding.
  std::string AfterStep();
  // Saves the game and loads it straight back as a quick load does (the main queue cleared, the
  // game applied); an empty text when the store, the inventory and the characters' places came
  // back as they were (or the game is not in a state to be saved).
  std::string RoundTrip();
  // The end of a run: plays on until the player can act, then checks a last round trip.
  std::string Settle(const FrameRunner& frame);

  // Why the player could not act when he waited long on purpose (a letterbox a script left on).
  std::map<std::string, int> excused;

  // What holds the player on purpose, as a script may: a letterbox left on, the screen left black
  // by a fade, no scene after a movie until the script names one. Empty when nothing does.
  std::string ScriptHold() const;

 private:
  int MoviesQueued() const;

  int blockedFrames_ = 0, stalledFrames_ = 0;
  double blockedSeconds_ = 0, stalledSeconds_ = 0;
  std::string mark_;  // what the game showed when it last moved on
  int noSceneFrames_ = 0;
  double noSceneSeconds_ = 0;
  bool sceneLeftByMovie_ = false;
  int moviesBefore_ = 0;  // "movie" events queued before the frame; each drops the scene, even one that fails
  bool hadScene_ = true;
};

// Whether the player can act now: on the game screen, in a menu, in a choice box, or by a key
// that ends the running wait or movie.
bool PlayerCanAct();
// What keeps the player from acting, in words.
std::string InputHolder();
