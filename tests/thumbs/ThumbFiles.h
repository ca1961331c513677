// A folder of image files for the thumbnail tests, written by Qt's encoders,
// with the user's trash and thumbnail cache inside it (XDG_DATA_HOME and
// XDG_CACHE_HOME point there).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "UiWaits.h"
#include "core/TempDir.h"
#include "zul/core/GColour.h"

class GMemDC;
class GThumbView;

// The colour of pixel x, y in the images written here: every pixel differs
// from its neighbours.
COLOUR PatternAt(int x, int y);

// Writes a w x h image in the pattern; format "PNG" or "JPEG".
bool WriteImage(const std::string &path, int w, int h, const char *format = "PNG");

// Gives view a client area of width x height (its scroll bar beside it) and
// surface that size, to paint the view on.
bool SizeView(GThumbView &view, GMemDC &surface, int width, int height);

// Sets an environment variable for the life of the object.
class EnvOverride
{
public:
    EnvOverride(const char *name, const std::string &value);
    ~EnvOverride();
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};

class ThumbFolder : public testing::Test
{
protected:
    ThumbFolder();  // makes the application, so members of a fixture may be views
    // Waits for every loader to have freed itself, so none outlives the test.
    void TearDown() override;

    std::string Trash() const { return dir_ / "data/Trash"; }
    std::string Cache() const { return dir_ / "cache/thumbnails"; }

    TempDir dir_;

private:
    // Set before the fixture's views are made: a view takes the cache's place then.
    EnvOverride dataHome_{"XDG_DATA_HOME", dir_ / "data"};
    EnvOverride cacheHome_{"XDG_CACHE_HOME", dir_ / "cache"};
};
