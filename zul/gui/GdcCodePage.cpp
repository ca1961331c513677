#include "zul/gui/GdcCodePage.h"

#include <array>
#include <optional>

#include <iconv.h>

namespace
{
struct CodePage
{
    const char *iconvName;
    const char *description;
};

// Index 0 is "no mapping"; the others are in the order the text view's menu shows them.
constexpr std::array<CodePage, GDC_CODE_PAGES> CodePages = {{
    {nullptr, "None (as stored)"},
    {"WINDOWS-1250", "Central European (Windows-1250)"},
    {"WINDOWS-1251", "Cyrillic (Windows-1251)"},
    {"WINDOWS-1252", "Western European (Windows-1252)"},
    {"WINDOWS-1253", "Greek (Windows-1253)"},
    {"WINDOWS-1254", "Turkish (Windows-1254)"},
    {"WINDOWS-1255", "Hebrew (Windows-1255)"},
    {"WINDOWS-1256", "Arabic (Windows-1256)"},
    {"WINDOWS-1257", "Baltic (Windows-1257)"},
    {"WINDOWS-1258", "Vietnamese (Windows-1258)"},
    {"WINDOWS-874", "Thai (Windows-874)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"ISO-8859-2", "Central European (ISO-8859-2)"},
    {"IBM850", "Western European (DOS 850)"},
}};

using Table = std::array<std::uint16_t, 128>;

// Converts each byte 0x80..0xFF on its own; a byte the code page leaves
// undefined, or that stands for a character outside the basic plane, gives
// the replacement character.
std::optional<Table> BuildTable(const char *iconvName)
{
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    Table table{};
    for (int b = 0x80; b <= 0xFF; ++b)
    {
        char in = char(b);
        unsigned char out[8] = {};
        char *inPtr = &in;
        char *outPtr = reinterpret_cast<char *>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
        std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Some converters (Vietnamese) hold a character back in case a
        // combining mark follows; this lets it out.
        if (done != std::size_t(-1))
            done = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        std::uint32_t code = out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t(out[3]) << 24;
        bool one = done != std::size_t(-1) && inLeft == 0 && outLeft == sizeof out - 4;
        table[b - 0x80] = one && code < 0x10000 ? std::uint16_t(code) : std::uint16_t(0xFFFD);
    }
    iconv_close(cd);
    return table;
}

const std::array<std::optional<Table>, GDC_CODE_PAGES> &Tables()
{
    static const std::array<std::optional<Table>, GDC_CODE_PAGES> tables = [] {
        std::array<std::optional<Table>, GDC_CODE_PAGES> built;
        for (int i = 1; i < GDC_CODE_PAGES; ++i)
            built[i] = BuildTable(CodePages[i].iconvName);
        return built;
    }();
    return tables;
}
}  // namespace

const std::uint16_t *GdcGetCodePageMappingTable(int index)
{
    if (index <= 0 || index >= GDC_CODE_PAGES || !Tables()[index])
        return nullptr;
    return Tables()[index]->data();
}

const char *GdcGetCodePageDescription(int index)
{
    if (index < 0 || index >= GDC_CODE_PAGES)
        return nullptr;
    return CodePages[index].description;
}

bool GdcIsCodePageImplemented(int index)
{
    return index == 0 || GdcGetCodePageMappingTable(index) != nullptr;
}
