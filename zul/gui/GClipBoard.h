// The desktop clipboard's text.
#pragma once

#include <string>

class GView;

class GClipBoard
{
public:
    explicit GClipBoard(GView *owner = nullptr) : owner_(owner) {}

    bool Text(const char *text);  // puts UTF-8 text on the clipboard; false for null
    std::string Text();           // the clipboard's text, "" when it holds none

private:
    GView *owner_;
};
