/*
 * Moves test data between byte vectors, scratch files, surfaces and plain RGB images, so that a
 * filter's result can be compared with another program's. ReadBytes chains ScratchPath, WriteFile
 * and ReadWith; DecodeWithImageMagick chains Convert and ReadPpm, and SurfaceRgb puts the filter's
 * side of the comparison in the same layout. The files are the one thing kept between calls, so a
 * reused name overwrites the earlier file. Convert relies on a fixed program path, so tests ask
 * HaveImageMagick first.
 */
#include "filters_tiff_pcx_tga/TestImages.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char **environ;

namespace
{

const char *const kConvert = "/usr/bin/convert";

}  // namespace

std::string ScratchPath(const std::string &name)
{
    std::filesystem::path folder = std::filesystem::path(TARVEL_BINARY_DIR) / "scratch" / "filters_tiff_pcx_tga";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

std::unique_ptr<GMemDC> ReadWith(GFilter &filter, const std::string &path, bool &ok)
{
    auto surface = std::make_unique<GMemDC>();
    // ReadSurface runs only when Open succeeds; after a failed Open the surface is still the
    // default-constructed one.
    ok = filter.Open(path, O_READ) && filter.ReadSurface(surface.get());
    return surface;
}

std::unique_ptr<GMemDC> ReadBytes(GFilter &filter, const std::string &name, const Bytes &bytes, bool &ok)
{
    std::string path = ScratchPath(name);
    WriteFile(path, bytes);
    return ReadWith(filter, path, ok);
}

RgbImage TestRgbImage(int width, int height)
{
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            image.rgb.insert(image.rgb.end(), {std::uint8_t(x * 8), std::uint8_t(y * 15), std::uint8_t((x ^ y) * 9)});
    }
    return image;
}

RgbImage SurfaceRgb(const GSurface &surface)
{
    RgbImage image{surface.X(), surface.Y(), {}};
    for (int y = 0; y < surface.Y(); ++y)
    {
        for (int x = 0; x < surface.X(); ++x)
        {
            COLOUR c = surface.Get24(x, y);
            image.rgb.insert(image.rgb.end(), {std::uint8_t(R24(c)), std::uint8_t(G24(c)), std::uint8_t(B24(c))});
        }
    }
    return image;
}

bool WritePpm(const std::string &path, const RgbImage &image)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char *>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return bool(out);
}

bool ReadPpm(const std::string &path, RgbImage &image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Eats the single whitespace byte after the maximum value. Another formatted read would skip
    // further bytes whenever the first pixels happen to equal blanks or newlines.
    in.get();
    if (!in || magic != "P6" || maxValue != 255)
        return false;
    image.rgb.resize(std::size_t(image.width) * std::size_t(image.height) * 3);
    in.read(reinterpret_cast<char *>(image.rgb.data()), std::streamsize(image.rgb.size()));
    // A file with fewer pixel bytes than width * height * 3 sets the stream's fail bit, so it
    // gives false.
    return bool(in);
}

bool HaveImageMagick()
{
    std::error_code error;
    // Follows symbolic links to the installed program and sets error when there is none. The name
    // it ends at must begin with "convert-im": rfind from position 0 is a prefix test.
    std::filesystem::path real = std::filesystem::canonical(kConvert, error);
    return !error && real.filename().string().rfind("convert-im", 0) == 0;
}

bool Convert(const std::vector<std::string> &arguments)
{
    // The pointers refer to the caller's strings, which outlive the spawn; posix_spawn needs the
    // closing null to find the end.
    std::vector<char *> argv{const_cast<char *>(kConvert)};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, kConvert, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // A program ended by a signal counts as failure too, since its exit status is then
    // meaningless.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool DecodeWithImageMagick(const std::string &path, RgbImage &image)
{
    // Depth 8 makes the maximum value 255, which ReadPpm insists on, and the "ppm:" prefix fixes
    // the format whatever the file name.
    std::string ppm = path + ".im.ppm";
    return Convert({path, "-depth", "8", "ppm:" + ppm}) && ReadPpm(ppm, image);
}
