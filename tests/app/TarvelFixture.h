// A main window over a settings file in a folder of its own, opened and
// closed the way the program does it.
#pragma once

#include "app/StoredValues.h"
#include "app/Tarvel.h"

#include "zul/core/ObjProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TarvelFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string SettingsPath() const { return (folder_ / "tarvel.r").string(); }
    void StoreSettings(const Values &values) { ASSERT_TRUE(StoreValues(SettingsPath(), values)); }
    Values StoredSettings(const Values &wanted) { return StoredValues(SettingsPath(), wanted); }
    // A value of the running window's store, Absent when missing.
    static int InStore(const ObjProperties &store, const std::string &key);

    Tarvel *Open();
    // Closes the window as its close button does; the window deletes itself.
    void Close();
    static void ProcessEvents();

    std::filesystem::path folder_;
    Tarvel *window_ = nullptr;
};
