/*
 * Writes a map of integer settings to a file and reads chosen keys back, with a temporary property
 * store between map and file.
 */
#include "app/StoredValues.h"

#include "app/SettingsFile.h"

#include "zul/core/ObjProperties.h"

bool StoreValues(const std::string &path, const Values &values)
{
    ObjProperties store;
    for (const auto &[key, value] : values)
        store.Set(key, value);
    return SaveSettings(path, store);
}

Values StoredValues(const std::string &path, const Values &wanted)
{
    ObjProperties store;
    if (!LoadSettings(path, store))
        return {};
    Values found;
    for (const auto &entry : wanted) {
        // Preset so that a missing key reports Absent.
        int value = Absent;
        store.Get(entry.first, value);
        found[entry.first] = value;
    }
    return found;
}
