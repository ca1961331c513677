// A folder of image files for the thumbnail tests, written by Qt's encoders,
// with the user's trash inside it (XDG_DATA_HOME points there).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "UiWaits.h"
#include "core/TempDir.h"
#include "zul/core/GColour.h"

// The colour of pixel x, y in the images written here: every pixel differs
// from its neighbours.
COLOUR PatternAt(int x, int y);

// Writes a w x h image in the pattern; format "PNG" or "JPEG".
bool WriteImage(const std::string &path, int w, int h, const char *format = "PNG");

class ThumbFolder : public testing::Test
{
protected:
    ThumbFolder();  // makes the application, so members of a fixture may be views
    void SetUp() override;
    // Waits for every loader to have freed itself, so none outlives the test.
    void TearDown() override;

    std::string Trash() const { return dir_ / "data/Trash"; }

    TempDir dir_;

private:
    std::string savedDataHome_;
    bool hadDataHome_ = false;
};
