// A main window over a settings file in a folder of its own, opened and
// closed the way the program does it.
#pragma once

#include "app/Tarvel.h"

#include "zul/core/ObjProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

class TarvelFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string SettingsPath() const { return (folder_ / "tarvel.r").string(); }
    void StoreSettings(const std::map<std::string, int> &values);
    ObjProperties StoredSettings();
    static int Stored(const ObjProperties &store, const std::string &key);  // -12345 when absent

    Tarvel *Open();
    // Closes the window as its close button does; the window deletes itself.
    void Close();
    static void ProcessEvents();

    std::filesystem::path folder_;
    Tarvel *window_ = nullptr;
};

inline constexpr int Absent = -12345;
