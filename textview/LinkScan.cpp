/*
 * Walks the text from at_, trying a web address at each lower-case 'h' and an e-mail address at
 * each '@', and yields one span per call of Next. UrlEnd finds where the link bytes of either kind
 * stop. The position and noDotUntil_ live on between calls, so one scanner serves one pass.
 */
#include "textview/LinkScan.h"

#include <cstring>
#include <string_view>

#include "zul/core/ZulString.h"

namespace
{
bool IsEmailNameChar(unsigned char c)
{
    // strchr would find the terminating 0 as well, so c is tested first.
    return IsAsciiAlnum(c) || (c && std::strchr("._-:", c));
}
}  // namespace

bool IsUrlChar(unsigned char c)
{
    return IsAsciiAlnum(c) || (c && std::strchr("!~/:%+-?@&$#._=", c));
}

bool LinkScanner::Next(LinkSpan &link)
{
    while (at_ < length_)
    {
        int i = at_;
        char c = text_[i];
        if ((c == 'h' && WebAt(i, link)) || (c == '@' && EmailAt(i, link)))
        {
            // The byte after a link ended it, so it is neither 'h' nor '@' and can be skipped.
            at_ = link.start + link.length + 1;
            return true;
        }
        at_ = i + 1;
    }
    return false;
}

int LinkScanner::UrlEnd(int from) const
{
    int end = from;
    while (end < length_ && IsUrlChar(static_cast<unsigned char>(text_[end])))
        ++end;
    return end;
}

bool LinkScanner::WebAt(int i, LinkSpan &link) const
{
    if (!StartsWithIgnoringAsciiCase(std::string_view(text_ + i, std::size_t(length_ - i)), "http:/"))
        return false;
    link.start = i;
    link.length = UrlEnd(i + 6) - i;
    link.isEmail = false;
    return true;
}

bool LinkScanner::EmailAt(int i, LinkSpan &link)
{
    if (i == 0 || i < noDotUntil_)
        return false;
    int start = i;
    while (start > 0 && IsEmailNameChar(static_cast<unsigned char>(text_[start - 1])))
        --start;
    if (start == i)
        return false;
    int end = UrlEnd(i + 1);
    if (!std::memchr(text_ + i + 1, '.', end - (i + 1)))
    {
        // In "a@b@c" the first '@' sets this to 5, so the one at 3 is refused without a walk.
        noDotUntil_ = end;
        return false;
    }
    link.start = start;
    link.length = end - start;
    link.isEmail = true;
    return true;
}
