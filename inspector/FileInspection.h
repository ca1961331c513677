// What a file holds, found without any window: an image that a filter reads,
// else a stream that a stream examiner recognises, else nothing known.
#pragma once

#include <memory>
#include <string>

#include "zul/core/GSurface.h"

struct FileInspection
{
    // The text for the text pane: "Type: ...\nSize: ...\nBit depth: ...\n" for
    // an image, the stream examiner's text for a stream, else "Unknown type".
    std::string Text;
    // The image for the preview pane; none unless a filter read the file.
    std::unique_ptr<GSurface> Image;
};

// Reads the file at path. Only regular files are read: a folder, a pipe or a
// device is of unknown type. Safe to call from any thread.
FileInspection InspectFile(const std::string &path);
