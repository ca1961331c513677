/*
 * Writes the input files for the inspector tests and gives each test a folder and a bounded event
 * loop. InspectorFolder creates the folder in SetUp, the tests build paths in it with PathOf and
 * pass them to the writers, and TearDown deletes it with its contents. The text and sparse writers
 * both go through WriteBytes, which fails the test when writing fails; the GIF writer reports
 * failure by its result instead.
 */
#include "inspector/InspectorFiles.h"

#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <QCoreApplication>

namespace fs = std::filesystem;

bool WriteGifWithGiflib(const std::string &path, const TestGif &gif)
{
    int error = 0;
    GifFileType *file = EGifOpenFileName(path.c_str(), false, &error);
    if (!file)
        return false;
    std::vector<GifColorType> entries;
    for (COLOUR c : gif.colours)
        entries.push_back({GifByteType(R24(c)), GifByteType(G24(c)), GifByteType(B24(c))});
    // giflib wants a power of two as the number of colours and otherwise returns null, which the
    // && below turns into a failure. The four default colours fit.
    ColorMapObject *map = GifMakeMapObject(int(entries.size()), entries.data());
    bool ok = map && EGifPutScreenDesc(file, gif.width, gif.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, gif.width, gif.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(gif.width);
    for (int y = 0; ok && y < gif.height; ++y)
    {
        // The same formula as TestGif::ColourAt, which the tests compare against; change both
        // together.
        for (int x = 0; x < gif.width; ++x)
            row[x] = GifPixelType((x / 10 + y / 10) % gif.colours.size());
        ok = EGifPutLine(file, row.data(), gif.width) == GIF_OK;
    }
    // The close stands first so that it runs even when ok is already false.
    ok = EGifCloseFile(file, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

std::vector<std::uint8_t> Mp3Stream(int frames)
{
    // FF FB 90 64: MPEG-1 layer III without CRC, 128 kbit/s, 44100 Hz, no padding.
    constexpr int FrameLength = 144000 * 128 / 44100;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i)
    {
        // 144000 * 128 / 44100 is 417.96, cut to 417 bytes. The filler 0x55 never looks like the
        // 0xFF that starts a header.
        std::vector<std::uint8_t> frame(FrameLength, 0x55);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0x64;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // ASSERT_TRUE leaves just this function; the calling test runs on with the failure recorded.
    ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string &path, const std::string &text)
{
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void WriteSparse(const std::string &path, std::uintmax_t size)
{
    // Creates the file empty, then the resize extends it without writing any data.
    WriteBytes(path, {});
    fs::resize_file(path, size);
}

bool PumpUntil(const std::function<bool()> &done, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // done is asked before the first event pass and once more after the loop, so it has to bear
    // repeated calls. One that stays false simply handles events for ms milliseconds.
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        QCoreApplication::processEvents();
        // processEvents does not wait for events; the pause keeps the loop from spinning and
        // leaves time to worker threads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void InspectorFolder::SetUp()
{
    // Process id and test name keep tests that run at the same time apart. A folder left by an
    // earlier process with the same id is removed first.
    folder_ = fs::temp_directory_path() /
              ("tarvel-inspector-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
}

void InspectorFolder::TearDown()
{
    fs::remove_all(folder_);
}
