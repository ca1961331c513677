/*
 * Hands out paths in a scratch folder and writes or reads whole files in binary. The first call of
 * TempPath creates the folder, and its static owner removes it when the program exits normally.
 * The process id in the name keeps test programs running at once apart.
 */
#include "filters_png_jpeg/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

struct ScratchFolder
{
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tarvel_png_jpeg_" + std::to_string(::getpid()));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder()
    {
        // The overload with an error code reports failure without a filesystem exception, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

std::string TempPath(const std::string &name)
{
    static ScratchFolder folder;
    return (folder.path / name).string();
}

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string &path)
{
    // A file that cannot be opened reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
