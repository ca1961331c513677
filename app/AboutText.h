// The text of the About box.
#pragma once

#include <string>

inline constexpr const char *ProductName = "Tarvel";
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 50;

// "Tarvel, v1.50 (Linux Release)\nBuilt: Sep 28 2001, 10:42:12" and the
// contact lines; the minor version always shows two digits.
std::string AboutText(int major, int minor, const char *platform, const char *buildKind,
                      const char *buildDate, const char *buildTime);
// The text for this build.
std::string AboutText();
