// Conversations.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"
#include "ui/interface.h"

namespace {

DialogueId Index(char c) { return std::toupper(static_cast<unsigned char>(c)) - 'A'; }

struct TalkCode {
  DialogueId conversation = kNoId;
  DialogueId topic = kNoId;
  DialogueId line = kNoId;
};

// "talk" takes any character as topic and line; "talka" only letters, and has no "rand".
TalkCode ReadCode(const char* code, bool lettersOnly) {
  TalkCode out;
  const std::size_t length = std::strlen(code);
  if (!lettersOnly && strcasecmp(code, "rand") == 0) {
    out.conversation = Random() % 6;
  } else if (std::isalpha(static_cast<unsigned char>(code[0]))) {
    auto counts = [&](std::size_t i) {
      return length > i && (!lettersOnly || std::isalpha(static_cast<unsigned char>(code[i])));
    };
    out.conversation = Index(code[0]);
    if (counts(1)) out.topic = Index(code[1]);
    if (counts(2)) out.line = Index(code[2]);
  } else {
    out.conversation = std::atoi(code) + 25;
  }
  return out;
}

// The hosted dialogue named by the second word, else the current scene's.
Dialogue* TalkDialogue(const EventRecord& event) {
  if (event.arg2[0]) return TheInterface ? TheInterface->GetOrLoadDialogue(event.arg2) : nullptr;
  return TheCurrentScene ? TheCurrentScene->dialogue : nullptr;
}

// A non-player character whose events these are stands while the conversation takes it over.
void PauseOwnersIdleScript(EventQueue& queue) {
  if (WalkingCharacter* owner = AsWalkingCharacter(queue.owner); owner && owner->typeTag == kTagNpc)
    owner->PauseIdleScript();
}

// Starts the conversation; the event waits for its end notice only on the main queue, which
// alone is told.
void StartTalk(EventQueue& queue, const EventRecord& event, bool lettersOnly, bool waits) {
  PauseOwnersIdleScript(queue);
  Dialogue* dialogue = TalkDialogue(event);
  const TalkCode code = ReadCode(event.arg1, lettersOnly);
  if (!dialogue || !dialogue->StartAt(code.conversation, code.topic, code.line) || !waits ||
      &queue != TheEventQueue) {
    CompleteAtOnce(queue, event);
  }
}

}  // namespace

void VerbRetalk(EventQueue& queue, const EventRecord& event) {
  PauseOwnersIdleScript(queue);
  Dialogue* dialogue = TheCurrentScene ? TheCurrentScene->dialogue : nullptr;
  if (!dialogue || !dialogue->Start(Index(event.arg1[0])) || &queue != TheEventQueue) CompleteAtOnce(queue, event);
}

void VerbTalk(EventQueue& queue, const EventRecord& event) { StartTalk(queue, event, false, true); }

void VerbTalka(EventQueue& queue, const EventRecord& event) { StartTalk(queue, event, true, false); }
