// Converting a text view's bytes to and from the Unicode text the desktop's
// clipboard and keyboard speak. The bytes are in one of the library's code
// pages (GdcCodePage.h); code page 0 takes them as ISO-8859-1.
#pragma once

#include <string>
#include <string_view>

// UTF-8 for the bytes; a byte the code page leaves undefined becomes U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
// The bytes for UTF-8 text; a character the code page cannot hold, and any
// invalid UTF-8, becomes '?'.
std::string Utf8ToCodePage(std::string_view utf8, int codePage);
