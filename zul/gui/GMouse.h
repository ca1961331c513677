// A mouse event, in the coordinates of the view it is delivered to.
#pragma once

class GView;

class GMouse
{
public:
    enum : unsigned
    {
        LEFT = 0x01,
        RIGHT = 0x02,
        SHIFT = 0x04,
        CTRL = 0x08,
        ALT = 0x10,
        MIDDLE = 0x20,
        DOWN = 0x40,    // a button went down (clear on release and on moves)
        DOUBLE = 0x80,  // the press is a double click
    };

    int x = 0, y = 0;
    unsigned Flags = 0;
    GView *Target = nullptr;

    bool Left() const { return Flags & LEFT; }
    bool Right() const { return Flags & RIGHT; }
    bool Middle() const { return Flags & MIDDLE; }
    bool Shift() const { return Flags & SHIFT; }
    bool Ctrl() const { return Flags & CTRL; }
    bool Alt() const { return Flags & ALT; }
    bool Down() const { return Flags & DOWN; }
    bool Double() const { return Flags & DOUBLE; }
};
