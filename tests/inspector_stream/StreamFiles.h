// Byte-built streams and a scratch folder for the stream examination tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "inspector/streams/GStreamScanner.h"

using Bytes = std::vector<std::uint8_t>;

// A folder under the system's temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string Path(const std::string &name) const { return (folder_ / name).string(); }
    std::string Write(const std::string &name, const Bytes &bytes) const;

private:
    std::filesystem::path folder_;
};

// Appends to a stream under construction.
void Append(Bytes &out, std::initializer_list<std::uint8_t> bytes);
// `count` bytes of 0x55, which neither starts a start code nor an audio sync.
void Filler(Bytes &out, std::size_t count);
// `count` audio frames of the given header, each `length` bytes long.
void AudioFrames(Bytes &out, std::initializer_list<std::uint8_t> header, std::size_t length,
                 int count);
// A video sequence header with the given seven bytes after its start code.
void SequenceHeader(Bytes &out, std::initializer_list<std::uint8_t> fields);
void PictureStartCodes(Bytes &out, int count);
// Runs the program arguments[0] with the other arguments, without a shell,
// its standard output and error going to the file at outputPath. Returns
// what it wrote there, or nothing unless it ran and exited with 0.
std::optional<std::string> RunProgram(const std::vector<std::string> &arguments,
                                      const std::string &outputPath);

// A stream of pieces that start and end anywhere: audio runs of several
// kinds, video start codes, noise rich in 0x00 and 0xFF.
Bytes RandomStream(std::mt19937 &random, std::size_t size);

// The events with each audio event's frames one at a time.
std::vector<StreamEvent> OneFrameEach(const std::vector<StreamEvent> &events);
