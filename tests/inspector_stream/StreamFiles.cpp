#include "StreamFiles.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-stream-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchFolder::Write(const std::string &name, const Bytes &bytes) const
{
    const std::string path = Path(name);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}

void Append(Bytes &out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

void Filler(Bytes &out, std::size_t count)
{
    out.insert(out.end(), count, 0x55);
}

void AudioFrames(Bytes &out, std::initializer_list<std::uint8_t> header, std::size_t length,
                 int count)
{
    for (int k = 0; k < count; ++k)
    {
        Append(out, header);
        Filler(out, length - header.size());
    }
}

void SequenceHeader(Bytes &out, std::initializer_list<std::uint8_t> fields)
{
    Append(out, {0x00, 0x00, 0x01, 0xB3});
    Append(out, fields);
}

void PictureStartCodes(Bytes &out, int count)
{
    for (int k = 0; k < count; ++k)
        Append(out, {0x00, 0x00, 0x01, 0x00});
}
