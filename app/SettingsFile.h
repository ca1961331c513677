// Where the settings file "tarvel.r" lives, and reading and writing it.
#pragma once

#include <string>

class ObjProperties;

// The settings file beside the executable, or in the user's configuration
// folder when the executable's folder cannot be written (an installed program).
std::string SettingsFilePath();
// The same choice with the two folders given: exeFolder + "tarvel.r" when
// exeFolder is writable, else configFolder + "/tarvel/tarvel.r".
std::string ChooseSettingsFilePath(const std::string &exeFolder, const std::string &configFolder);

// False when the file is missing, unreadable or damaged; the store is then unchanged.
bool LoadSettings(const std::string &path, ObjProperties &store);
// Writes a new file beside the old one, flushes it and renames it over the
// old one, keeping its permissions; on any failure the old file stays as it was.
bool SaveSettings(const std::string &path, ObjProperties &store);
