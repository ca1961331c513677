// A window message: a number and two parameters, delivered to OnEvent on the
// user interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class GMessage
{
public:
    using Param = std::intptr_t;
    using Result = std::intptr_t;

    explicit GMessage(int msg, Param a = 0, Param b = 0) : msg_(msg), a_(a), b_(b) {}
    // A message carrying a text: the message owns a copy, and B() points at it,
    // so a sender may free its own text as soon as the send returns.
    GMessage(int msg, Param a, std::string_view text);
    GMessage(const GMessage &other);
    GMessage &operator=(const GMessage &other);

    int Msg() const { return msg_; }
    Param A() const { return a_; }
    Param B() const { return b_; }
    const char *Text() const;  // the owned copy, or null for a message without text

private:
    int msg_;
    Param a_, b_;
    std::string text_;
    bool hasText_ = false;
};

// Numbers from here on are free for the program's own messages.
inline constexpr int M_USER = 1024;
