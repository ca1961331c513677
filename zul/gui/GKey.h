// A keyboard event. Like the original platform, one key press gives a key
// event (a virtual key code) and, when it types something, character events
// (one per byte of the typed text, UTF-8 for characters beyond ASCII).
#pragma once

// Virtual key codes of key events; letters and digits are their upper-case
// ASCII codes.
inline constexpr int GVK_BACK = 0x08;
inline constexpr int GVK_TAB = 0x09;
inline constexpr int GVK_RETURN = 0x0D;
inline constexpr int GVK_ESCAPE = 0x1B;
inline constexpr int GVK_SPACE = 0x20;
inline constexpr int GVK_PRIOR = 0x21;  // Page Up
inline constexpr int GVK_NEXT = 0x22;   // Page Down
inline constexpr int GVK_END = 0x23;
inline constexpr int GVK_HOME = 0x24;
inline constexpr int GVK_LEFT = 0x25;
inline constexpr int GVK_UP = 0x26;
inline constexpr int GVK_RIGHT = 0x27;
inline constexpr int GVK_DOWN = 0x28;
inline constexpr int GVK_INSERT = 0x2D;
inline constexpr int GVK_DELETE = 0x2E;
inline constexpr int GVK_F1 = 0x70;  // F1..F12 follow on

class GKey
{
public:
    enum : unsigned
    {
        SHIFT = 0x04,
        CTRL = 0x08,
        ALT = 0x10,
    };

    int Code = 0;         // the character (character events) or the virtual key code
    unsigned Flags = 0;   // SHIFT, CTRL, ALT
    bool Pressed = true;  // pressed, as opposed to released
    bool CharEvent = false;

    bool Shift() const { return Flags & SHIFT; }
    bool Ctrl() const { return Flags & CTRL; }
    bool Alt() const { return Flags & ALT; }
};
