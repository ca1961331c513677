#include "inspector/FileInspection.h"

#include <optional>

#include "inspector/streams/StreamExaminer.h"
#include "zul/core/GFilter.h"

namespace
{
std::string ImageText(const std::string &type, const GSurface &image)
{
    return "Type: " + type + "\nSize: " + std::to_string(image.X()) + " x " + std::to_string(image.Y()) +
           "\nBit depth: " + std::to_string(image.GetBits()) + "\n";
}

std::optional<FileInspection> ReadImage(const std::string &path)
{
    std::unique_ptr<GFilter> filter(GFilterFactory::New(path.c_str()));
    if (!filter || !filter->Open(path, O_READ))
        return std::nullopt;
    auto image = std::make_unique<GMemDC>();
    if (!filter->ReadSurface(image.get()))
        return std::nullopt;
    std::string type;
    if (!filter->Props.Get("Type", type))
        type = "Graphics file";
    std::string text = ImageText(type, *image);
    return FileInspection{std::move(text), std::move(image)};
}

}  // namespace

FileInspection InspectFile(const std::string &path)
{
    // Every read below opens regular files only: a FIFO or device named
    // like an image or a stream is Unknown type, never waited on.
    if (auto image = ReadImage(path))
        return std::move(*image);
    for (StreamExaminer examine : StreamExaminers)
    {
        if (auto text = examine(path))
            return {std::move(*text), nullptr};
    }
    return {"Unknown type", nullptr};
}
