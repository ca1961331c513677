// What input methods (IBus, Fcitx, dead keys and compose) and a view that
// takes text tell each other.
#pragma once

#include <string>

#include "zul/core/GRegion.h"

// Text from the input method, in UTF-8.
struct GTextInput
{
    // Finished text, put in at the caret like typed text. Before it goes in,
    // ReplaceLength characters of the text round the caret, from ReplaceFrom
    // characters after the caret (negative: before it), are taken out.
    std::string Commit;
    int ReplaceFrom = 0;
    int ReplaceLength = 0;
    // The text being composed, shown at the caret but not yet a part of the
    // text; empty when the composition ended. PreeditCaret is a byte offset
    // in it, -1 for no caret.
    std::string Preedit;
    int PreeditCaret = 0;
};

// What the input method asks of a view: where to put its candidate window
// and what lies round the caret.
struct GTextInputState
{
    GRegion Caret;            // in view coordinates
    std::string Surrounding;  // UTF-8, one character per character of the view's text
    int Cursor = 0;           // byte offsets of the caret and of the selection's anchor in Surrounding
    int Anchor = 0;
};
