// Message boxes.
#pragma once

class GView;

inline constexpr int MB_OK = 0;
inline constexpr int MB_YESNO = 4;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal message box with the text made from format and the values
// that follow it (printf rules; UTF-8). type MB_OK gives an OK button and
// returns IDOK; type MB_YESNO gives Yes and No and returns IDYES or IDNO.
// From a worker it waits for the user interface thread; a worker asked to
// stop gets 0 back.
int ZulMsg(GView *parent, const char *format, const char *title, int type, ...)
    __attribute__((format(printf, 2, 5)));
