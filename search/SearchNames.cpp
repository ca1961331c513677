/*
 * Turns the bytes of file names and share addresses into text for display and matching. DecodeOne
 * reads one character per call; the result is either written back as valid UTF-8 or compared with
 * the pattern's decoded form. Share addresses have their percent codes undone before display, and
 * names are encoded when joined to a share folder.
 */
#include "search/SearchNames.h"

#include <algorithm>

#include "zul/core/FileAccess.h"
#include "zul/core/ZulString.h"

namespace
{

constexpr char32_t Replacement = 0xFFFD;

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes one UTF-8 sequence at text[at]; advances at. Overlong forms,
// surrogates and values past U+10FFFF are invalid: one byte becomes U+FFFD.
char32_t DecodeOne(std::string_view text, std::size_t &at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
    {
        at++;
        return lead;
    }
    // C0 and C1 could only begin overlong forms, and 80 to BF only continue a sequence, so they
    // get length 0. F5 and above get 3 here and are turned away by the next test.
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
    {
        at++;
        return Replacement;
    }
    // Keeps the 5, 4 or 3 value bits of a lead for lengths 2, 3 and 4: E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; i++)
    {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
        {
            // Only the lead is used up, as the byte that broke the sequence may start a character:
            // E2 41 gives U+FFFD, then 'A'.
            at++;
            return Replacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < Least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        at++;
        return Replacement;
    }
    at += std::size_t(length);
    return value;
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80)
    {
        out += char(c);
    }
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::u32string Decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        out += DecodeOne(text, at);
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsSmbPath(std::string_view path)
{
    return StartsWithIgnoringAsciiCase(path, SmbScheme);
}

std::string_view SmbShareOf(std::string_view path)
{
    if (!IsSmbPath(path))
        return {};
    std::size_t server = path.find('/', SmbScheme.size());
    std::size_t share = path.find_first_not_of('/', server);  // npos when server is
    if (share == std::string_view::npos)
        return {};
    return path.substr(0, path.find('/', share));
}

std::string DisplayName(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t at = 0; at < bytes.size();)
        AppendUtf8(out, DecodeOne(bytes, at));
    return out;
}

std::string DisplayPath(std::string_view path)
{
    return DisplayName(IsSmbPath(path) ? SmbDecode(path) : path);
}

std::string SmbEncode(std::string_view name)
{
    return PercentEncode(name);
}

std::string SmbDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++)
    {
        // Both digits must lie inside the text, so a closing "%4" stays. Decoded bytes are not
        // read again: %2541 becomes %41, not 'A'.
        int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0)
        {
            out += char(high * 16 + low);
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

std::string JoinPath(const std::string &folder, std::string_view name)
{
    std::string path = WithSlash(folder);
    if (IsSmbPath(folder))
        path += SmbEncode(name);
    else
        path += name;
    return path;
}

// The other two members are made from pattern_, not from the moved-from parameter, so pattern_
// must stay declared first in the class.
NamePattern::NamePattern(std::string pattern)
    : pattern_(std::move(pattern)), wide_(Decode(pattern_)), ascii_(IsAscii(pattern_))
{
}

bool NamePattern::Matches(std::string_view name) const
{
    if (pattern_.empty())
        return false;
    // In ASCII each byte is one character, so the bytes can be compared without decoding.
    if (ascii_ && IsAscii(name))
        return MatchStr(pattern_, name);
    return MatchStr(wide_, Decode(name));
}
