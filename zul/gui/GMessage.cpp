/*
 * Carries a message number with two parameters, the second of which can point into a text that the
 * message itself owns.
 */
#include "zul/gui/GMessage.h"

GMessage::GMessage(int msg, Param a, std::string_view text)
    : msg_(msg), a_(a), b_(0), text_(text), hasText_(true)
{
    b_ = reinterpret_cast<Param>(text_.c_str());
}

GMessage::GMessage(const GMessage &other)
    : msg_(other.msg_), a_(other.a_), b_(other.b_), text_(other.text_), hasText_(other.hasText_)
{
    // The copied b_ still points into the other message's text and would dangle once that one is
    // destroyed.
    if (hasText_)
        b_ = reinterpret_cast<Param>(text_.c_str());
}

GMessage &GMessage::operator=(const GMessage &other)
{
    if (this != &other)
    {
        msg_ = other.msg_;
        a_ = other.a_;
        text_ = other.text_;
        hasText_ = other.hasText_;
        // Taken after text_ is assigned, since the assignment may move its buffer.
        b_ = hasText_ ? reinterpret_cast<Param>(text_.c_str()) : other.b_;
    }
    return *this;
}

const char *GMessage::Text() const
{
    return hasText_ ? text_.c_str() : nullptr;
}
