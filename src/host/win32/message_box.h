// The message box, for errors before the game's window exists. Texts are in the game's 8-bit
// code page. The text also goes to standard error, so it is seen without a display too; with no
// display it goes only there.
#pragma once

#include "host/win32/types.h"

using DWORD_PTR = std::uintptr_t;
using MSGBOXCALLBACK = void (*)(void* helpInfo);

struct MSGBOXPARAMSA {
  UINT cbSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpszText;
  LPCSTR lpszCaption;
  DWORD dwStyle;
  LPCSTR lpszIcon;
  DWORD_PTR dwContextHelpId;
  MSGBOXCALLBACK lpfnMsgBoxCallback;
  DWORD dwLanguageId;
};
using LPMSGBOXPARAMSA = MSGBOXPARAMSA*;

constexpr DWORD MB_OK = 0x00000000;
constexpr DWORD MB_TASKMODAL = 0x00002000;
constexpr int IDOK = 1;

// Shows the box with its one OK button and returns IDOK when it is closed; 0 for a parameter
// block of the wrong size. Only the text, the caption and the owner window are used.
int MessageBoxIndirectA(const MSGBOXPARAMSA* params);
