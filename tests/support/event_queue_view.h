// Test helpers for event queues: the pending events as readable texts.
#pragma once

#include <string>
#include <vector>

#include "script/event_queue.h"

// "verb|arg1|arg2|arg3|arg4" with trailing empty words left off.
std::string EventText(const EventRecord& e);
std::vector<std::string> PendingEvents(const EventQueue& queue);
