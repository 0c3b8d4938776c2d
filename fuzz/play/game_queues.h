// The event queues of the running game that the play looks into.
#pragma once

#include <functional>

class EventQueue;

// Calls `visit` with the main queue, the queues of the conversations the interface hosts, and the
// conversation's and the idle scripts' queues of the current scene; with `loadedScenesToo`, of
// every loaded scene as well, since a scene that a movie leaves keeps its queues and counts taken
// before and after a frame must see the same ones.
void ForEachQueue(bool loadedScenesToo, const std::function<void(const EventQueue&)>& visit);
