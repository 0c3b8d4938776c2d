// A mini-game world: the sound system on the loopback device, the main queue, the game state, the
// interface and a current, loaded scene in a private data folder, with private user folders for
// the saved games.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/types.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/scene_files.h"
#include "support/user_folders.h"

class MinigameWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds an object to the scene (which owns it), active; `hidden` gives it a visibility
  // condition that never holds, as scene pictures that start hidden have.
  template <typename T>
  T* Add(const char* objectName, bool hidden = false) {
    T* object = new T;
    Place(object, objectName, hidden);
    return object;
  }
  void Place(SceneObject* object, const char* objectName, bool hidden);
  // The main queue's pending events as "verb|arg1|..." texts, and dropping them.
  std::vector<std::string> Pending() const;
  void ClearPending();
  // Saves the game into "quick" and reads it back, applied as a quick load does.
  void SaveAndRestore();

  ScopedUserFolders users_;
  TempDataDir dir_;
  Scene* scene_ = nullptr;
};
