// Locations: the scenes of one location file, loaded one per frame, and switching between them.
#pragma once

#include <cstdint>
#include <limits>
#include <list>

#include "host/granny/clock.h"

class Scene;

extern std::list<Scene*> TheLoadedScenes;  // owned, in location-file order
extern Scene* TheCurrentScene;
extern Scene* TheSceneBeingLoaded;
extern char TheLocationName[32];
extern int TheLocationLoadInProgress;
extern std::int16_t TheCurrentChapter;
extern char LocationEntrySceneName[64];
extern std::int16_t NextLocationEntry;
extern std::int16_t LocationEntryCount;
extern Scene* LocationEntryScene;
extern granny_system_clock LocationLoadStartClock;

// Whether a location has been shown since start-up or the last return to the title: while it has
// not, a location loads without loading screen and closing fade. The interface keeps this flag;
// without an interface no location has been shown.
int LocationShown();
void SetLocationShown(int shown);

// Whether the location file of `name` opens and names a scene: a load of any other drops the
// scenes on screen for none.
bool LocationExists(const char* name);
// Tells the player (once for each location and reason) why nothing of the location shows.
void ReportUnshownLocation(const char* name, const char* why);

// Each returns the load's progress, 0 to 100. A location whose entry scene shows nothing is
// reported when the load finishes.
std::int16_t BeginLocationLoad(const char* name, const char* loadingScreen, const char* entrySceneName);
// Reads the next entry. With a limit a scene file may take several calls: each reads its records
// for about `readSeconds` of processor time, and the entry counts, and is added, once read to its
// end.
std::int16_t LoadNextScene(const char* name, float readSeconds = std::numeric_limits<float>::infinity());
void FinishLocationLoad(std::int16_t entryIndex);
void SwitchScene(const char* namePart, std::int16_t entryIndex, std::int16_t entered);
void ResetScenesAfterRestore();
// Deletes the scenes of a load in progress and every loaded scene, each once (shutdown).
void DeleteAllScenes();
