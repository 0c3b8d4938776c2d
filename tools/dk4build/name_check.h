// The names that scenes, scripts, locations and dialogues give to other data (files and scenes),
// noted while the data is built and checked against it at the end, so that a dangling name fails
// the build instead of leaving a click silent or a script doing nothing.
#pragma once

#include <string>

#include "dk4build/build_context.h"

// `where` names the data file (and line) that gives the name, for the error message.
void NoteFile(BuildContext& ctx, const std::string& dataPath, const std::string& where);

// An event string, split at commas as the event queue splits it. `sceneDialogue` is the dialogue
// file of the scene whose events these are: "talk" without a dialogue word plays from it.
void NoteEvents(BuildContext& ctx, const std::string& events, const std::string& where,
                const std::string& sceneDialogue = {});

// One line of a script file: always one event, commas included.
void NoteScriptLine(BuildContext& ctx, const std::string& line, const std::string& where);

// A scene file's own name, which the "scene" verb and entry-scene words look for.
void NoteSceneBuilt(BuildContext& ctx, const std::string& sceneName);

// Reports every noted name that the built data does not hold.
void CheckNames(BuildContext& ctx);
