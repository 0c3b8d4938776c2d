#include "app/error_message.h"

#include <strings.h>

#include <cstring>

#include "host/win32/message_box.h"
#include "host/win32/threads.h"
#include "platform/copy_text.h"
#include "platform/text_file.h"

namespace {

// Lines of a key, "=" and a text; a line of four characters or fewer ends the table.
void ReadErrorTexts(const char* captionKey, const char* textKey, char (&caption)[256], char (&text)[256]) {
  char path[kMaxPathText + 1] = "elements\\text\\errors.txt";
  TextFile* file = OpenTextFile(path);
  if (!file) return;
  char line[512];
  while (ReadTextLine(line, sizeof line, file) && std::strlen(line) > 4) {
    char* rest = nullptr;
    const char* key = ::strtok_r(line, "=\n", &rest);
    const char* value = key ? ::strtok_r(nullptr, "=\n", &rest) : nullptr;
    if (!key || !value) continue;
    if (::strcasecmp(key, textKey) == 0) CopyText(text, value);
    if (::strcasecmp(key, captionKey) == 0) CopyText(caption, value);
  }
  CloseTextFile(file);
}

DWORD WINAPI RunMessageBox(LPVOID params) {
  return static_cast<DWORD>(MessageBoxIndirectA(static_cast<const MSGBOXPARAMSA*>(params)));
}

}  // namespace

void ShowErrorMessage(const char* captionKey, const char* textKey) {
  char text[256] = "Invalid error message";
  char caption[256] = "Error";
  ReadErrorTexts(captionKey ? captionKey : "", textKey ? textKey : "", caption, text);

  MSGBOXPARAMSA params;
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  params.lpszText = text;
  params.lpszCaption = caption;
  params.dwStyle = MB_OK | MB_TASKMODAL;
  // The box runs on a thread of its own while this one waits for it to close.
  HANDLE thread = CreateThread(nullptr, 0, RunMessageBox, &params, 0, nullptr);
  if (!thread) return;
  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
}
