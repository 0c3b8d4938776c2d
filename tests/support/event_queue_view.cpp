/*
 * Flattens queued events into strings in queue order, so tests can compare whole lists; an empty
 * word in the middle stays, as in "a||b".
 */
#include "support/event_queue_view.h"

std::string EventText(const EventRecord& e) {
  std::string s = std::string(e.verb) + "|" + e.arg1 + "|" + e.arg2 + "|" + e.arg3 + "|" + e.arg4;
  while (!s.empty() && s.back() == '|') s.pop_back();
  return s;
}

std::vector<std::string> PendingEvents(const EventQueue& queue) {
  std::vector<std::string> out;
  for (const EventRecord& e : queue.pending) out.push_back(EventText(e));
  return out;
}
