// The visible side of a conversation: the caption of the spoken line, the choice box that slides
// up from the bottom edge with the topics on offer, its hover, wheel and clicks, and the word wrap.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "app/window.h"
#include "dialogue/dialogue.h"
#include "host/win32/types.h"
#include "platform/names.h"
#include "ui/interface.h"

namespace {

// Callers of Options keep two stack arrays of this size and pass it as the room, so longer topic
// lists are cut there.
constexpr int kMaxOptions = 64;
constexpr float kSlideSpeed = 500.0f;  // pixels per second
constexpr std::int16_t kBoxShade = 192;

bool EndsSentence(const std::string& piece) {
  if (piece.empty()) return false;
  const char last = piece.back();
  return last == '!' || last == '.' || last == '?';
}

// Splits `text` into wrapped pieces; `finish` is called with each finished piece and then with
// the last one (which may be empty). `piece` and `word` are the caller's scratch, whose storage
// outlives the call, so that a caption drawn every frame allocates nothing.
template <typename Width, typename Finish>
void WrapText(const char* text, Width width, Finish finish, std::string& piece, std::string& word) {
  const std::int32_t space = width(" ");
  piece.clear();
  TokenCursor words(text, " \t\r\n");
  const char* start = nullptr;
  int length = 0;
  while (words.Next(start, length)) {
    word.assign(start, static_cast<std::size_t>(length));
    // One joining space is counted even when the piece is empty, and a piece that ends a sentence
    // gets a second. With widths of 30 for the piece "Hi.", 40 for the word and 5 for a space, w
    // is 30 + 40 + 5 + 5 = 80.
    std::int32_t w = width(piece.c_str()) + width(word.c_str()) + space;
    if (EndsSentence(piece)) w += space;
    if (w <= kWrapWidth) {
      if (!piece.empty()) piece += EndsSentence(piece) ? "  " : " ";
      piece += word;
    } else {
      // Words are not split, so a first word that is too wide hands over an empty piece here.
      // CountWrappedLines counts that row and DrawLine steps past it, which keeps the two in
      // agreement.
      finish(piece, false);
      piece = word;
    }
  }
  finish(piece, true);
}

}  // namespace

// Without an interface the width is 0, so any text then counts as a single row.
std::int32_t Dialogue::TextWidth(const char* text) {
  SIZE size = {0, 0};
  if (TheInterface) TheInterface->MeasureText(kFontCaption, text, &size);
  return size.cx;
}

std::int16_t Dialogue::CountWrappedLines(const char* text) {
  // Starts at 1 for the last piece, which the callback doesn't count; null or empty text therefore
  // gives 1.
  std::int16_t count = 1;
  WrapText(text ? text : "", [this](const char* t) { return TextWidth(t); },
           [&count](const std::string&, bool last) {
             if (!last) ++count;
           },
           wrapPiece_, wrapWord_);
  return count;
}

// Rows after the first start `height` - 5 pixels below the previous one, the same step DrawLine
// takes. Three rows of height 20 need 3 * 20 - 5 * 2 = 50 pixels.
std::int32_t Dialogue::CaptionHeight(const DialogueLine* l) {
  const std::int32_t n = l->wrappedLineCount;
  return n * l->height - 5 * (n - 1);
}

std::int32_t Dialogue::OptionHeight(const DialogueLine* l) { return CaptionHeight(l) + 5; }

// Line id 0 is what the letter A becomes when the dialogue file is read.
DialogueLine* Dialogue::ClosingLine() {
  return conversation ? FindLine(FindTopic(conversation, kTopicClosing), 0) : nullptr;
}

// Fills `out` and `topics` in parallel and returns the count. Ordinary topics come first, in file
// order, each offering its resumeLine if it is available and has one. The closing line goes last
// without an availability check; NextOption and PreviousOption depend on that position.
int Dialogue::Options(DialogueLine** out, Topic** topics, int room) {
  int n = 0;
  if (!conversation) return 0;
  for (Topic& t : conversation->topics) {
    if (n >= room) return n;
    if (t.id < kTopicOpening && IsTopicAvailable(&t) && t.resumeLine) {
      topics[n] = &t;
      out[n++] = t.resumeLine;
    }
  }
  if (DialogueLine* closing = ClosingLine(); closing && n < room) {
    topics[n] = FindTopic(conversation, kTopicClosing);
    out[n++] = closing;
  }
  return n;
}

std::int32_t Dialogue::BoxHeight() {
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  const int n = Options(options, topics, kMaxOptions);
  std::int32_t height = 0;
  for (int i = 0; i < n; ++i) height += OptionHeight(options[i]);
  return height;
}

void Dialogue::Draw() {
  if (!active || !EndQueueIdle() || pendingAction != kPendingNone || !TheInterface) return;
  if (!choiceBoxOpen) {
    if (!CaptionsSetting || !line) return;
    // The caption's lower edge sits at 595: a height of 50 gives y = 545. With the letterbox on,
    // captions under four rows are centred in the band from 530 to 600 instead, so 50 gives (70 -
    // 50) / 2 + 530 = 540.
    std::int32_t y = 595 - CaptionHeight(line);
    if (TheInterface->letterboxMode != kLetterboxOff && line->wrappedLineCount < 4)
      y = (70 - CaptionHeight(line)) / 2 + 530;
    DrawLine(line, 5, static_cast<std::int16_t>(y), 1);
    return;
  }
  // boxY holds the moving edge only during a slide; Slide sets it to 0 at the end, and the resting
  // edge boxTop is used.
  std::int32_t y = slideState != kSlideStill && boxY != 0 ? boxY : boxTop;
  const RECT shade = {0, y, 800, 600};
  TheInterface->DrawShadeQuad(kBoxShade, &shade);
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  const int n = Options(options, topics, kMaxOptions);
  for (int i = 0; i < n; ++i) {
    DrawLine(options[i], 5, static_cast<std::int16_t>(y), 0);
    y += OptionHeight(options[i]);
  }
}

void Dialogue::DrawLine(const DialogueLine* l, std::int16_t x, std::int16_t y, std::int32_t centred) {
  if (!l || !TheInterface) return;
  const std::uint32_t colour = choiceBoxOpen && l == highlightedOption ? highlightColour : textColour;
  float left = x;
  if (centred) left = static_cast<float>((800 - TextWidth(l->text)) / 2);
  // The row count was stored when the line was loaded, so single-row text skips the wrap on each
  // frame.
  if (l->wrappedLineCount <= 1) {
    TheInterface->DrawText(kFontCaption, left, y, colour, l->text, kTextOutline);
    return;
  }
  float top = y;
  WrapText(l->text, [this](const char* t) { return TextWidth(t); },
           [&](const std::string& piece, bool last) {
             // The last piece is empty only when the text has no words, and then there is nothing
             // to draw.
             if (last && piece.empty()) return;
             const float px = centred ? static_cast<float>((800 - TextWidth(piece.c_str())) / 2) : x;
             TheInterface->DrawText(kFontCaption, px, top, colour, piece.c_str(), kTextOutline);
             top += static_cast<float>(l->height - 5);
           },
           wrapPiece_, wrapWord_);
}

// Moves the box by whole pixels and carries the fraction over to the next frame. At 500 pixels per
// second a dt of 0.0025 adds 1.25: the box moves 1 pixel and 0.25 stays.
void Dialogue::Slide(float dt) {
  slideAccumulator += dt * kSlideSpeed;
  if (slideAccumulator >= 1) {
    // Whole pixels, kept in range: one very long frame ends the slide instead of wrapping boxY.
    const int whole = slideAccumulator < 100000.0f ? static_cast<int>(slideAccumulator) : 100000;
    const int y = slideState == kSlideIn ? boxY - whole : boxY + whole;
    boxY = static_cast<std::int16_t>(std::clamp(y, -32768, 32767));
    slideAccumulator -= static_cast<float>(whole);
  }
  if ((slideState == kSlideIn && boxY <= boxTop) || (slideState == kSlideOut && boxY > 599)) {
    boxY = 0;
    const bool out = slideState == kSlideOut;
    slideState = kSlideStill;
    if (out) {
      // Must be cleared before the call: ChooseTopic starts another slide while the box is open,
      // and plays the chosen topic once it is closed.
      choiceBoxOpen = 0;
      ChooseTopic();
    }
  }
}

void Dialogue::Hover() {
  const std::int16_t mx = static_cast<std::int16_t>(MouseX);
  const std::int16_t my = static_cast<std::int16_t>(MouseY);
  // A wheel highlight lasts while the pointer stays where it was at the wheel step. The first
  // movement resets the stored position to -1, and the next line then hands the highlight back to
  // the pointer in the same call.
  if (WheelHasHighlight() && (mx != wheelMouseX || my != wheelMouseY)) wheelMouseX = wheelMouseY = -1;
  if (!WheelHasHighlight()) highlightedOption = OptionLineAt(mx, my);
}

DialogueLine* Dialogue::OptionLineAt(std::int16_t x, std::int16_t y) {
  if (!choiceBoxOpen) return nullptr;
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  const int n = Options(options, topics, kMaxOptions);
  // Rows are stacked up from the bottom edge at 600, using the same OptionHeight steps as Draw.
  // Each row includes its top pixel and excludes its bottom one, so neighbours never both match.
  std::int32_t top = 600 - BoxHeight();
  for (int i = 0; i < n; ++i) {
    const std::int32_t h = OptionHeight(options[i]);
    if (x >= 0 && x < 800 && y >= top && y < top + h) return options[i];
    top += h;
  }
  return nullptr;
}

Topic* Dialogue::OptionTopicAt(std::int16_t x, std::int16_t y) {
  DialogueLine* hit = OptionLineAt(x, y);
  if (!hit) return nullptr;
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  const int n = Options(options, topics, kMaxOptions);
  for (int i = 0; i < n; ++i)
    if (options[i] == hit) return topics[i];
  return nullptr;
}

Topic* Dialogue::HighlightedTopic() {
  if (!highlightedOption) return nullptr;
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  const int n = Options(options, topics, kMaxOptions);
  for (int i = 0; i < n; ++i)
    if (options[i] == highlightedOption) return topics[i];
  return nullptr;
}

int Dialogue::WheelHasHighlight() { return wheelMouseX != -1 && wheelMouseY != -1 ? 1 : 0; }

// Steps down and wraps round: with options A and B and closing line C, the order is A, B, C, A,
// and no highlight starts at A. A highlighted line that is no longer on offer gives null.
DialogueLine* Dialogue::NextOption() {
  if (!choiceBoxOpen) return nullptr;
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  int n = Options(options, topics, kMaxOptions);
  DialogueLine* closing = ClosingLine();
  const int plain = closing ? n - 1 : n;  // options before the closing line
  if (!highlightedOption || highlightedOption == closing) return plain > 0 ? options[0] : closing;
  for (int i = 0; i < plain; ++i) {
    if (options[i] != highlightedOption) continue;
    return i + 1 < plain ? options[i + 1] : closing;
  }
  return nullptr;
}

// The reverse of NextOption: no highlight starts at the closing line, and the first option leads
// back to it.
DialogueLine* Dialogue::PreviousOption() {
  if (!choiceBoxOpen) return nullptr;
  DialogueLine* options[kMaxOptions];
  Topic* topics[kMaxOptions];
  int n = Options(options, topics, kMaxOptions);
  DialogueLine* closing = ClosingLine();
  const int plain = closing ? n - 1 : n;
  if (!highlightedOption) return closing ? closing : (plain > 0 ? options[plain - 1] : nullptr);
  if (highlightedOption == closing) return plain > 0 ? options[plain - 1] : closing;
  for (int i = 0; i < plain; ++i) {
    if (options[i] != highlightedOption) continue;
    return i > 0 ? options[i - 1] : closing;
  }
  return nullptr;
}

void Dialogue::HighlightNext() {
  // Storing the pointer position marks the highlight as the wheel's, which keeps Hover from
  // replacing it until the pointer moves.
  wheelMouseX = static_cast<std::int16_t>(MouseX);
  wheelMouseY = static_cast<std::int16_t>(MouseY);
  highlightedOption = NextOption();
}

void Dialogue::HighlightPrevious() {
  wheelMouseX = static_cast<std::int16_t>(MouseX);
  wheelMouseY = static_cast<std::int16_t>(MouseY);
  highlightedOption = PreviousOption();
}

void Dialogue::ChooseHighlighted() {
  if (!choiceBoxOpen || !highlightedOption) return;
  if (Topic* t = HighlightedTopic()) {
    topic = t;
    ChooseTopic();
  }
}

void Dialogue::OnClick(std::int16_t x, std::int16_t y, std::int32_t skip) {
  if (!active || slideState != kSlideStill || !EndQueueIdle() || pendingAction != kPendingNone) return;
  // With no box open a click can only end the spoken line, and only when `skip` is set.
  if (!choiceBoxOpen) {
    if (skip) {
      captionTimer = 0;
      EndLine();
    }
    return;
  }
  if (!OptionLineAt(x, y)) return;
  if (Topic* t = OptionTopicAt(x, y)) {
    topic = t;
    ChooseTopic();
  }
}

// Runs twice for one choice. With the box open it only starts the slide out, leaving `topic` set;
// when the box has left the screen, Slide calls it again and the topic's resumeLine is played.
void Dialogue::ChooseTopic() {
  wheelMouseX = wheelMouseY = -1;
  if (!choiceBoxOpen) {
    if (!topic) return;
    line = topic->resumeLine;
    if (line) PlayLine();
    return;
  }
  slideState = kSlideOut;
  slideAccumulator = 0;
  boxY = boxTop;
}
