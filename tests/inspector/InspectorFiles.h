// Files for the inspector tests, written in a folder of the test's own:
// GIFs by giflib, PNGs by Qt, MP3 streams built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zul/core/GColour.h"

// A small GIF: w x h pixels in four colours, bands of ten pixels.
struct TestGif
{
    int width = 40;
    int height = 30;
    std::vector<COLOUR> colours = {Rgb24(200, 0, 0), Rgb24(0, 160, 0), Rgb24(0, 0, 220), Rgb24(250, 220, 0)};
    COLOUR ColourAt(int x, int y) const { return colours[(x / 10 + y / 10) % colours.size()]; }
};

// Writes gif with giflib's encoder; false when giflib fails.
bool WriteGifWithGiflib(const std::string &path, const TestGif &gif);

// frames MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz (417 bytes each).
std::vector<std::uint8_t> Mp3Stream(int frames);
// The text the inspector shows for Mp3Stream(40).
inline const std::string Mp3Text40 =
    "Type: MP3 stream\nBit Rate: 128 kbit/sec\nSample Rate: 44 KHz\nFrames: 40\nLength: 0:01\n";

inline const std::string GifText40x30 = "Type: Graphics Interchange Format\nSize: 40 x 30\nBit depth: 8\n";

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
void WriteText(const std::string &path, const std::string &text);
// A file of size bytes that are all zero, holding no disk blocks.
void WriteSparse(const std::string &path, std::uintmax_t size);

// Handles the user interface's events until done() or a generous deadline
// (ms); returns done().
bool PumpUntil(const std::function<bool()> &done, int ms = 120'000);

// A fresh folder per test, removed afterwards.
class InspectorFolder : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string &name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};
