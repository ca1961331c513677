// Code page tables against characters the standards define.
#include <gtest/gtest.h>

#include "zul/gui/GdcCodePage.h"

namespace
{
struct Case
{
    int index;
    int byte;
    std::uint16_t unicode;
};

// Each value is taken from the code page's published chart.
const Case Cases[] = {
    {1, 0x8A, 0x0160},   // windows-1250: Š
    {2, 0xC0, 0x0410},   // windows-1251: А
    {3, 0x80, 0x20AC},   // windows-1252: €
    {3, 0x81, 0xFFFD},   // windows-1252 leaves 0x81 undefined
    {4, 0xC1, 0x0391},   // windows-1253: Α
    {5, 0xD0, 0x011E},   // windows-1254: Ğ
    {6, 0xE0, 0x05D0},   // windows-1255: א
    {7, 0xC7, 0x0627},   // windows-1256: ا
    {8, 0xC0, 0x0104},   // windows-1257: Ą
    {10, 0xA1, 0x0E01},  // windows-874: ก
    {11, 0xC1, 0x0430},  // KOI8-R: а
    {12, 0xA9, 0x0160},  // ISO-8859-2: Š
    {13, 0x80, 0x00C7},  // IBM850: Ç
};
}  // namespace

TEST(GdcCodePage, TablesMatchThePublishedCharts)
{
    for (const Case &c : Cases)
    {
        const std::uint16_t *table = GdcGetCodePageMappingTable(c.index);
        ASSERT_NE(table, nullptr) << "code page " << c.index;
        EXPECT_EQ(table[c.byte - 0x80], c.unicode) << "code page " << c.index << " byte " << c.byte;
    }
}

TEST(GdcCodePage, IndexZeroMeansNoMapping)
{
    EXPECT_EQ(GdcGetCodePageMappingTable(0), nullptr);
    EXPECT_TRUE(GdcIsCodePageImplemented(0));
    EXPECT_NE(GdcGetCodePageDescription(0), nullptr);
}

TEST(GdcCodePage, EveryListedCodePageIsImplementedAndNamed)
{
    for (int i = 1; i < GDC_CODE_PAGES; ++i)
    {
        EXPECT_TRUE(GdcIsCodePageImplemented(i)) << i;
        ASSERT_NE(GdcGetCodePageDescription(i), nullptr);
    }
    for (int i : {-1, GDC_CODE_PAGES, 1000})
    {
        EXPECT_EQ(GdcGetCodePageMappingTable(i), nullptr);
        EXPECT_EQ(GdcGetCodePageDescription(i), nullptr);
        EXPECT_FALSE(GdcIsCodePageImplemented(i));
    }
}

TEST(GdcCodePage, VietnameseBaseLettersAreNotHeldBack)
{
    // windows-1258 0xC3 is Ă; its converter waits for a combining mark.
    EXPECT_EQ(GdcGetCodePageMappingTable(9)[0xC3 - 0x80], 0x0102);
}
