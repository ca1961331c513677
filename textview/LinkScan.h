// Finding web and e-mail addresses in a text.
#pragma once

struct LinkSpan
{
    int start = 0;
    int length = 0;
    bool isEmail = false;
};

// The bytes a link body may hold: ASCII letters and digits and "!~/:%+-?@&$#._=".
bool IsUrlChar(unsigned char c);

// Finds links from left to right: a web address starts at a lower-case 'h'
// followed by "ttp:/" in any case; an e-mail address is the letters, digits
// and "._-:" before an '@' with the link bytes after it, among them a '.'.
class LinkScanner
{
public:
    // text[0, length) is scanned; it must outlive the scanner.
    LinkScanner(const char *text, int length) : text_(text), length_(length) {}

    // The next link, or false at the end of the text.
    bool Next(LinkSpan &link);

private:
    bool WebAt(int i, LinkSpan &link) const;
    bool EmailAt(int i, LinkSpan &link);
    int UrlEnd(int from) const;

    const char *text_;
    int length_;
    int at_ = 0;
    // Every '@' before this position is followed by link bytes without a
    // '.' up to it, so none of them starts an address: not walked again.
    int noDotUntil_ = 0;
};
