/*
 * Turns a script's text file into events on a queue. LoadScript starts an empty chain, and
 * ReadScript goes through the file in order, adding one event for each line that has a word. A
 * "script" line is read on the spot, so the named file's events are added before those of the
 * lines below it.
 */
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/log.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/text_file.h"
#include "script/event_queue.h"

namespace {

// The scripts being read, outermost first, so that a script including itself ends.
struct IncludeChain {
  char names[kMaxScriptNesting][kEventWordSize];
  int depth = 0;

  bool Holds(const char* name) const {
    for (int i = 0; i < depth; ++i)
      if (::strcasecmp(names[i], name) == 0) return true;
    return false;
  }
};

void ReadScript(const char* name, EventQueue* queue, IncludeChain& chain) {
  // Tested before the name is stored, so that depth is still a valid index into names.
  if (chain.depth >= kMaxScriptNesting || chain.Holds(name)) {
    Log("script %s refused: included within itself or nested too deep", name);
    return;
  }
  char path[kMaxPathText + 1];
  std::snprintf(path, sizeof path, "scripts\\%s.txt", name);
  TextFile* file = OpenTextFile(path);
  if (!file) return;
  CopyText(chain.names[chain.depth++], name);

  char line[kMaxLineText + 1];
  while (ReadTextLine(line, sizeof line, file)) {
    std::size_t n = std::strlen(line);
    // The line feed must go first to bare the carriage return of a "\r\n" ending.
    if (n && line[n - 1] == '\n') line[--n] = '\0';
    if (n && line[n - 1] == '\r') line[--n] = '\0';
    char w[5][kEventWordSize];
    SplitWords(line, " ", w[0], w[1], w[2], w[3], w[4]);
    if (!w[0][0]) continue;
    if (::strcasecmp(w[0], "script") == 0)
      ReadScript(w[1], queue, chain);
    else
      queue->AddEvent(w[0], w[1], w[2], w[3], w[4]);  // one line is one event, commas included
  }
  CloseTextFile(file);
  // Taken off again, so a script may be included twice in turn, just not within itself.
  --chain.depth;
}

}  // namespace

void LoadScript(const char* name, EventQueue* queue) {
  if (!name || !queue) return;
  IncludeChain chain;
  ReadScript(name, queue, chain);
}
