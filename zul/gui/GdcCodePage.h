// The single-byte code pages a text can be shown in. Index 0 means no mapping;
// 1 to 13 are windows-1250 to 1258, windows-874, KOI8-R, ISO-8859-2 and IBM850.
// Tables are built once from the system's converters (iconv).
#pragma once

#include <cstdint>

inline constexpr int GDC_CODE_PAGES = 14;

// 128 Unicode values for the bytes 0x80 to 0xFF (0xFFFD where the code page
// defines no character), or null for index 0, an unknown index or a code
// page the system cannot convert.
const std::uint16_t *GdcGetCodePageMappingTable(int index);
// A name to show for the code page, or null for an unknown index.
const char *GdcGetCodePageDescription(int index);
// True for 0 and for every code page whose table could be built.
bool GdcIsCodePageImplemented(int index);
