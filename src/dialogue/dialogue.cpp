// The conversation engine: starting a conversation, playing its lines, the end scripts and their
// keywords, the choices that follow a topic, and the progress kept in the game state.
#include "dialogue/dialogue.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "models/animated_model.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/condition.h"
#include "state/game_state.h"

namespace {

// Runs a conversation as a chain of steps driven by Update. Start and StartAt pick the
// conversation, load its progress and either start a topic or open the choices. PlayLine starts a
// line's voice or caption timer, and when that runs out EndLine queues the end script, moves the
// topic on and leads to the next line, the choices or the end. Whatever must wait for the end
// script is parked in pendingAction until endQueue is idle. Progress lives in the topics' finished
// and resumeLine, copied to the game state unless the dialogue is hosted.
constexpr std::uint32_t kNoLineKey = 0xFFFFFFFFu;

struct SpeakerColours {
  const char* part;
  std::uint32_t text;
  std::uint32_t highlight;
};

// The first row whose part occurs in the speaker's name wins, so the order matters for a name that
// contains two of them.
constexpr SpeakerColours kSpeakerColours[] = {
    {"dk", 0xFFFFFF00, 0xFFFFA000},       {"gorvin", 0xFFFF8CAA, 0xFFFF3200}, {"zebuloth", 0xFF64FFBE, 0xFF0064FF},
    {"orlisa", 0xFF96FF64, 0xFF00FFFF}, {"narrator", 0xFFFFFFFF, 0xFFFFFFFF},
};

bool IsOpeningTopic(const Topic* t) { return t && (t->id == kTopicOpening || t->id == kTopicLaterOpening); }

}  // namespace

SceneObject* Dialogue::SpeakerModel(const DialogueLine* l) {
  return l && TheCurrentScene ? TheCurrentScene->FindModel(l->speaker, 1) : nullptr;
}

int Dialogue::Start(DialogueId c) {
  conversation = FindConversation(c);
  if (!conversation) return 0;
  active = 1;
  LoadProgress();
  if (conversation->topics.size() == 1) {
    // A lone topic is looked up as id 0. If it has another id, the lookup gives null and
    // StartTopic ends the conversation.
    topic = FindTopic(conversation, 0);
    StartTopic(kNoId);
  } else {
    OpenChoices(0);
  }
  return 1;
}

int Dialogue::StartAt(DialogueId c, DialogueId t, DialogueId l) {
  conversation = FindConversation(c);
  if (!conversation) return 0;
  active = 1;
  LoadProgress();
  // A given topic skips the opening. Without one, a conversation with a single topic plays topic
  // 0.
  if (conversation->topics.size() == 1 || t != kNoId) {
    topic = FindTopic(conversation, t == kNoId ? 0 : t);
    StartTopic(l);
    return 1;
  }
  topic = FindTopic(conversation, kTopicOpening);
  // The later opening is tried when the first one exists and is finished. Without a first opening
  // the choices open at once, with finished topics allowed.
  if (topic && topic->finished) topic = FindTopic(conversation, kTopicLaterOpening);
  if (topic) {
    StartTopic(kNoId);
  } else {
    OpenChoices(1);
  }
  return 1;
}

void Dialogue::LoadProgress() {
  // A hosted dialogue has no stored record, so its topics keep the progress they hold in memory.
  if (hosted || !conversation) return;
  for (Topic& t : conversation->topics) {
    // Reset before the lookup, so a topic without a record starts over instead of keeping what an
    // earlier play left.
    t.finished = 0;
    t.resumeLine = nullptr;
    std::uint16_t state = 0;
    std::uint32_t lineKey = kNoLineKey;
    if (TheGameState && TheGameState->GetTalkRecord(name, static_cast<std::uint32_t>(conversation->id),
                                                    static_cast<std::uint32_t>(t.id), &state, &lineKey)) {
      t.finished = state;
      if (lineKey != kNoLineKey) t.resumeLine = FindLine(&t, static_cast<DialogueId>(lineKey));
    }
  }
}

void Dialogue::StartTopic(DialogueId lineId) {
  // A topic started while the box still slides (the conversation started again over it) ends the
  // slide too: its end would choose a topic of its own.
  choiceBoxOpen = 0;
  slideState = kSlideStill;
  linesPlayed = 0;
  // Callers pass the result of FindTopic on unchecked; a missing topic, like a missing line below,
  // ends the conversation here.
  if (!topic) {
    EndConversation();
    return;
  }
  if (lineId != kNoId) {
    line = FindLine(topic, lineId);
  } else {
    line = topic->resumeLine ? topic->resumeLine : FindLine(topic, 0);
  }
  if (!line) {
    EndConversation();
    return;
  }
  PlayLine();
}

void Dialogue::PlayLine() {
  if (!line) return;
  // The first two lines of a topic also set the highlight colour; from the third on the text
  // colour alone follows the speaker.
  SetSpeakerColours(line->speaker, linesPlayed < 2);
  SceneObject* speaker = SpeakerModel(line);
  if (AnimatedModel* model = AsAnimatedModel(speaker)) model->StartTalking();
  PlayVoice();
  if (voicePlaying) {
    captionTimer = 0;
  } else {
    // One second for ten characters, rounded down, but at least 2: a text of 57 characters stays 5
    // seconds, one of 12 stays 2.
    const int seconds = static_cast<int>(std::strlen(line->text)) / 10;
    captionTimer = static_cast<float>(seconds < 2 ? 2 : seconds);
  }
  // Drops what is left of the previous line's start script, so it cannot run on into this line.
  startQueue.ClearEvents();
  startQueue.QueueEvents(line->startScript, nullptr, 0);
  startQueue.actor = speaker;
  ++linesPlayed;
}

void Dialogue::PlayVoice() {
  if (voicePath[0] && TheSoundSystem) TheSoundSystem->Stop(voicePath);
  char base[32];
  CopyText(base, name);
  const std::size_t length = std::strlen(base);
  // Cuts a three-letter extension: "intro.txt" becomes "intro".
  if (length >= 4 && base[length - 4] == '.') base[length - 4] = '\0';

  const DialogueId c = conversation ? conversation->id : 0;
  const DialogueId t = topic ? topic->id : 0;
  // Special topics are written as digits in both forms, so no voice file name holds '{', '|' or '}'.
  const char topicChar = static_cast<char>(t >= kTopicOpening ? '0' + (t - 25) : 'a' + t);
  const char lineChar = static_cast<char>('a' + line->id);
  if (c < 26) {
    std::snprintf(voicePath, sizeof voicePath, "vo\\%s\\%s%c%c%c.wav", base, base, static_cast<char>('a' + c),
                  topicChar, lineChar);
  } else {
    std::snprintf(voicePath, sizeof voicePath, "vo\\%s\\%s%d%c%c.wav", base, base, c - 25, topicChar, lineChar);
  }
  // A voice that does not start leaves 0 here, and PlayLine then times the line by its text.
  voicePlaying = TheSoundSystem && TheSoundSystem->Play(voicePath, 0, -1, nullptr) ? 1 : 0;
}

void Dialogue::EndLine() {
  if (!line || !topic) return;
  SceneObject* speaker = SpeakerModel(line);
  if (AnimatedModel* model = AsAnimatedModel(speaker)) model->StopTalking();
  if (voicePath[0] && TheSoundSystem) TheSoundSystem->Stop(voicePath);
  voicePlaying = 0;

  // Read from the line that just ended, before line moves on to the next one.
  const DialogueId restart = line->restartLineId;
  // "juncture" stops at this line but leaves the topic unfinished, to go on later from the next
  // line. "terminate" ends the whole conversation.
  const bool juncture = ContainsNoCase(line->endScript, "juncture");
  const bool terminate = ContainsNoCase(line->endScript, "terminate");

  endQueue.ClearEvents();
  if (ContainsNoCase(line->endScript, "mainloop")) {
    // The main queue keeps its owner, so the idle script of the character spoken to resumes.
    if (TheEventQueue) TheEventQueue->QueueEvents(line->endScript, TheEventQueue->owner, 0);
  } else {
    endQueue.QueueEvents(line->endScript, nullptr, 0);
  }
  endQueue.actor = speaker;

  // While the topic runs on, this marks the last line that ended, which WasSaid compares against.
  topic->resumeLine = line;
  DialogueLine* next = FindLine(topic, line->id + 1);
  line = next;

  if (next && !juncture && !terminate) {
    // The next line waits for this line's end script; with an idle queue it starts at once.
    if (EndQueueIdle()) {
      PlayLine();
    } else {
      pendingAction = kPendingPlayLine;
    }
    return;
  }
  if (!juncture) topic->finished = 1;
  if (!next) {
    // After the last line the topic resumes at its restart line if it has one, and the closing
    // topic at its first line. With neither, resumeLine is null, and a finished topic is then no
    // longer offered.
    if (restart != kNoId) {
      topic->resumeLine = FindLine(topic, restart);
    } else if (topic->id == kTopicClosing) {
      topic->resumeLine = FindLine(topic, 0);
    } else {
      topic->resumeLine = nullptr;
    }
    line = topic->resumeLine;
  } else {
    topic->resumeLine = next;
  }
  if (!hosted && TheGameState && conversation) {
    TheGameState->SetTalkRecord(name, static_cast<std::uint32_t>(conversation->id), static_cast<std::uint32_t>(topic->id),
                                topic->finished, line ? static_cast<std::uint32_t>(line->id) : kNoLineKey);
  }
  if (terminate || topic->id == kTopicClosing) {
    EndConversation();
  } else if (EndQueueIdle()) {
    // After an opening, finished topics with a resume line may be offered again; after other
    // topics they are left out.
    OpenChoices(IsOpeningTopic(topic) ? 1 : 0);
  } else {
    pendingAction = kPendingOpenChoices;
  }
}

void Dialogue::OpenChoices(std::int32_t allowFinishedTopics) {
  allowFinished = allowFinishedTopics;
  int count = 0;
  if (conversation) {
    for (Topic& t : conversation->topics) {
      if (IsOpeningTopic(&t) || !IsTopicAvailable(&t)) continue;
      ++count;
      // The choice box shows resume lines, so a topic not yet begun needs its first line here.
      if (!t.resumeLine) t.resumeLine = FindLine(&t, 0);
    }
  }
  if (count == 0) {
    EndConversation();
    return;
  }
  // The closing topic counts as available whenever it exists, so a count of one means it is the
  // sole choice, and it is played without showing a box.
  if (count == 1 && FindTopic(conversation, kTopicClosing)) {
    topic = FindTopic(conversation, kTopicClosing);
    StartTopic(kNoId);
    return;
  }
  choiceBoxOpen = 1;
  // The box starts at row 600, below the screen, and slides up to boxTop: a height of 120 gives
  // 480.
  boxTop = static_cast<std::int16_t>(600 - BoxHeight());
  slideState = kSlideIn;
  boxY = 600;
  slideAccumulator = 0;
  highlightedOption = nullptr;
  SetChoiceColours();
}

int Dialogue::IsTopicAvailable(Topic* t) {
  if (!t) return 0;
  if (t->id == kTopicClosing) return 1;
  if (t->finished && (!t->resumeLine || !allowFinished)) return 0;
  // The condition is read from the first line even when the topic would resume further on.
  DialogueLine* first = FindLine(t, 0);
  return first && EvalCondition(first->condition) ? 1 : 0;
}

void Dialogue::EndConversation() {
  conversation = nullptr;
  topic = nullptr;
  active = 0;
  // The main queue's waiting event is completed after the last end script, not before it.
  if (EndQueueIdle()) {
    ReportEnd();
  } else {
    pendingAction = kPendingReportEnd;
  }
}

// Completes the main queue's current event when that is "talk" or "retalk". With another event
// current nothing is reported, so an unrelated event is not ended by mistake.
void Dialogue::ReportEnd() {
  if (!TheEventQueue || !TheEventQueue->busy || !TheEventQueue->current) return;
  const char* verb = TheEventQueue->current->verb;
  if (strcasecmp(verb, "talk") == 0) {
    TheEventQueue->EventDone("talk");
  } else if (strcasecmp(verb, "retalk") == 0) {
    TheEventQueue->EventDone("retalk");
  }
}

// Stays busy after active is cleared, until the last end script has run.
int Dialogue::IsBusy() { return active || !EndQueueIdle() ? 1 : 0; }

void Dialogue::SceneLeft() {
  if (IsBusy()) ReportEnd();
}

void DeleteDialogue(Dialogue* d) {
  if (!d) return;
  if (d->updating_) {
    d->doomed_ = true;
  } else {
    delete d;
  }
}

void Dialogue::Update(float dt) {
  if (doomed_) return;
  ++updating_;
  UpdateSteps(dt);
  --updating_;
  // Nothing may touch a member after this. The counter makes nested updates leave the deletion to
  // the outermost one.
  if (doomed_ && updating_ == 0) delete this;
}

void Dialogue::UpdateSteps(float dt) {
  endQueue.Update(dt);
  // A script just run may have asked for this dialogue's deletion, so the flag is tested after
  // each queue update.
  if (doomed_) return;
  if (pendingAction != kPendingNone && EndQueueIdle()) {
    const std::int16_t action = pendingAction;
    // Cleared before the action runs, so it is carried out once and a new action set on the way is
    // kept.
    pendingAction = kPendingNone;
    if (action == kPendingReportEnd) {
      ReportEnd();
    } else if (action == kPendingPlayLine) {
      PlayLine();
    } else if (action == kPendingOpenChoices) {
      OpenChoices(IsOpeningTopic(topic) ? 1 : 0);
    }
  }
  // Placed below the end queue, so an ended conversation still finishes its script and reports its
  // end.
  if (!active) return;
  startQueue.Update(dt);
  if (doomed_ || !EndQueueIdle()) return;
  if (slideState != kSlideStill) {
    Slide(dt);
    return;
  }
  if (voicePlaying) {
    if (!TheSoundSystem || !TheSoundSystem->IsPlaying(voicePath)) {
      // Emptied first, so EndLine does not stop a voice that has already finished.
      voicePath[0] = '\0';
      voicePlaying = 0;
      EndLine();
    }
  } else if (captionTimer > 0) {
    captionTimer -= dt;
    if (captionTimer <= 0) {
      captionTimer = 0;
      EndLine();
    }
  }
  if (choiceBoxOpen && slideState == kSlideStill) Hover();
}

void Dialogue::SetSpeakerColours(const char* speaker, std::int32_t setHighlight) {
  // A speaker without a row gets the current highlight colour as text colour.
  textColour = highlightColour;
  for (const SpeakerColours& row : kSpeakerColours) {
    if (!ContainsNoCase(speaker, row.part)) continue;
    textColour = row.text;
    if (setHighlight) highlightColour = row.highlight;
    return;
  }
}

void Dialogue::SetChoiceColours() {
  if (conversation) {
    for (Topic& t : conversation->topics) {
      // The first offered ordinary topic sets the colours; the closing line does so when there is
      // none.
      if (t.id < kTopicOpening && IsTopicAvailable(&t) && t.resumeLine) {
        SetSpeakerColours(t.resumeLine->speaker, 1);
        return;
      }
    }
  }
  if (DialogueLine* closing = ClosingLine()) SetSpeakerColours(closing->speaker, 1);
}

int Dialogue::WasSaid(const char* code) {
  if (!code) return 0;
  const std::size_t length = std::strlen(code);
  // Letters of either case give 0 for A, 1 for B and so on. A position past the end of the code
  // gives -65.
  auto index = [&](std::size_t i) {
    return i < length ? std::toupper(static_cast<unsigned char>(code[i])) - 'A' : -'A';
  };
  Conversation* c = FindConversation(index(0));
  Topic* t = FindTopic(c, index(1));
  if (!c || !t) return 0;
  if (t->finished) return 1;
  if (!t->resumeLine) return 0;
  // With resumeLine at id 4, "abd" (3) was said and "abe" (4) was not. Compared as unsigned, a
  // missing third letter becomes a huge number and gives 0.
  return static_cast<std::uint32_t>(index(2)) < static_cast<std::uint32_t>(t->resumeLine->id) ? 1 : 0;
}
