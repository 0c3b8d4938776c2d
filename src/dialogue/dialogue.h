// The conversations of one dialogue file: the file's records, the engine that plays them line by
// line (voice, caption, start and end scripts on queues of its own), the progress kept per topic,
// and the choice box with the captions.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "script/event_queue.h"

class SceneObject;

// A conversation, topic or line id: a letter gives 0 to 25, a number n gives n + 25.
using DialogueId = std::int32_t;

constexpr DialogueId kTopicOpening = 26;       // played at the first start
constexpr DialogueId kTopicLaterOpening = 27;  // played at later starts
constexpr DialogueId kTopicClosing = 28;       // always the last choice
constexpr DialogueId kNoId = -1;

// Reads a file's id column: a letter (either case) gives 0 to 25, anything else atoi + 25.
DialogueId ParseDialogueId(const char* text);

struct DialogueLine {
  DialogueId id = 0;
  DialogueId restartLineId = kNoId;  // where the topic resumes after it ended
  char speaker[64] = "";
  char text[256] = "";
  char condition[128] = "";  // read from a topic's first line: whether the topic is offered
  char startScript[128] = "";
  char endScript[128] = "";  // may hold "juncture", "terminate", "mainloop"
  std::int32_t width = 0;    // the text on one line in the caption font
  std::int32_t height = 0;
  std::uint16_t wrappedLineCount = 1;
};

struct Topic {
  DialogueId id = kNoId;
  std::uint16_t finished = 0;
  std::list<DialogueLine> lines;
  DialogueLine* resumeLine = nullptr;
};

struct Conversation {
  DialogueId id = kNoId;
  std::list<Topic> topics;
};

// Dialogue::pendingAction: what to do once the end queue has run dry.
constexpr std::int16_t kPendingNone = 0;
constexpr std::int16_t kPendingReportEnd = 1;
constexpr std::int16_t kPendingPlayLine = 2;
constexpr std::int16_t kPendingOpenChoices = 3;

// Dialogue::slideState.
constexpr std::int16_t kSlideStill = 0;
constexpr std::int16_t kSlideIn = 1;
constexpr std::int16_t kSlideOut = 2;

// Texts wider than this wrap.
constexpr std::int32_t kWrapWidth = 790;

class Dialogue;

// Deletes the dialogue; while it is inside its own Update (a script on one of its queues unloaded
// its scene or dropped the hosted dialogues) the deletion waits until that Update returns.
void DeleteDialogue(Dialogue* d);

class Dialogue {
 public:
  Dialogue() = default;
  virtual ~Dialogue();
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // Reads "dialogue\<file name part>.txt" (or its twin). 1 when read, 0 when it does not open.
  int Load(const char* name);

  Conversation* FindConversation(DialogueId id);
  DialogueLine* FindLine(Topic* topic, DialogueId id);
  Topic* FindTopic(Conversation* conversation, DialogueId id);

  // Starts conversation c at its single topic or at the choices ("retalk"). 0 when it does not exist.
  int Start(DialogueId c);
  // Starts conversation c at topic t and line l (-1: not given) or at its opening ("talk", "talka").
  int StartAt(DialogueId c, DialogueId t, DialogueId l);
  // Whether the line named by the letters conversation, topic and line has been said.
  int WasSaid(const char* code);
  int IsBusy();
  // Its scene is no longer current, and so the conversation is not updated until the scene comes
  // back: it waits there, and the main queue's "talk" that waits for its end goes on meanwhile.
  void SceneLeft();

  void Update(float dt);
  void Draw();
  // A click on the screen; skip: Ctrl held (ends the spoken line at once).
  void OnClick(std::int16_t x, std::int16_t y, std::int32_t skip);
  void HighlightPrevious();
  void HighlightNext();
  void ChooseHighlighted();
  int WheelHasHighlight();

  // The number of lines the word wrap makes of the text (at least 1).
  std::int16_t CountWrappedLines(const char* text);
  void DrawLine(const DialogueLine* l, std::int16_t x, std::int16_t y, std::int32_t centred);

  // Whether the end queue has run dry.
  bool EndQueueIdle() const { return !endQueue.busy && endQueue.pending.empty(); }
  int IsTopicAvailable(Topic* t);
  void OpenChoices(std::int32_t allowFinishedTopics);
  void EndLine();
  void ChooseTopic();
  std::int32_t BoxHeight();
  std::int32_t OptionHeight(const DialogueLine* l);

  char name[32] = "";
  std::list<Conversation> conversations;
  Conversation* conversation = nullptr;
  Topic* topic = nullptr;
  DialogueLine* line = nullptr;
  DialogueLine* highlightedOption = nullptr;
  std::int32_t active = 0;
  std::int32_t choiceBoxOpen = 0;
  float captionTimer = 0;
  std::uint32_t textColour = 0xFFFFFF00;
  std::uint32_t highlightColour = 0xFFFF8000;
  EventQueue startQueue;
  EventQueue endQueue;
  std::int16_t pendingAction = kPendingNone;
  char voicePath[256] = "";
  std::int32_t voicePlaying = 0;
  std::int32_t hosted = 0;
  std::int32_t allowFinished = 1;
  std::int16_t boxTop = 0;
  std::int16_t slideState = kSlideStill;
  std::int16_t boxY = 0;
  float slideAccumulator = 0;
  std::int16_t linesPlayed = 0;
  std::int16_t wheelMouseX = -1;
  std::int16_t wheelMouseY = -1;

 private:
  friend void DeleteDialogue(Dialogue* d);
  void UpdateSteps(float dt);
  int updating_ = 0;
  bool doomed_ = false;  // deleted while updating
  std::string wrapPiece_, wrapWord_;  // the word wrap's scratch

  void ReadRow(char* row, Conversation& currentConversation, Topic& currentTopic);
  void LoadProgress();
  void StartTopic(DialogueId lineId);
  void PlayLine();
  void PlayVoice();
  void EndConversation();
  void ReportEnd();
  void SetSpeakerColours(const char* speaker, std::int32_t setHighlight);
  void SetChoiceColours();
  SceneObject* SpeakerModel(const DialogueLine* l);

  // Choice box steps.
  void Slide(float dt);
  void Hover();
  // The options in order: the resume lines of the offered topics, then the closing line.
  int Options(DialogueLine** out, Topic** topics, int room);
  DialogueLine* ClosingLine();
  DialogueLine* OptionLineAt(std::int16_t x, std::int16_t y);
  Topic* OptionTopicAt(std::int16_t x, std::int16_t y);
  Topic* HighlightedTopic();
  DialogueLine* NextOption();
  DialogueLine* PreviousOption();
  std::int32_t CaptionHeight(const DialogueLine* l);
  std::int32_t TextWidth(const char* text);
};
