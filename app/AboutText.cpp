/*
 * Builds the About text in one formatter that takes each value as an argument. The overload
 * without arguments feeds it this build's values, the platform and build kind being picked by the
 * preprocessor.
 */
#include "app/AboutText.h"

#include <QString>

namespace {

const char *const ContactLines = "Tarvel developers\nReport problems through the project's issue tracker.";

constexpr const char *BuildPlatform()
{
#if defined(_WIN32)
    return "Win32";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unix";
#endif
}

constexpr const char *BuildKind()
{
#ifdef NDEBUG
    return "Release";
#else
    return "Debug";
#endif
}

}  // namespace

std::string AboutText(int major, int minor, const char *platform, const char *buildKind,
                      const char *buildDate, const char *buildTime)
{
    return QString::asprintf("%s, v%i.%02i (%s %s)\nBuilt: %s, %s\n\n%s", ProductName, major,
                             minor, platform, buildKind, buildDate, buildTime, ContactLines)
        .toStdString();
}

std::string AboutText()
{
    // The date and time are those of compiling this source file, so they stay old when only other
    // files are rebuilt.
    return AboutText(VersionMajor, VersionMinor, BuildPlatform(), BuildKind(), __DATE__, __TIME__);
}
