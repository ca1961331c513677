// A row of the file search's result list: "Name", "Dir" and "Size".
#pragma once

#include <cstdint>
#include <string>

#include "zul/gui/GListItem.h"

class GSearchItem : public GListItem
{
public:
    enum Column
    {
        COL_NAME,
        COL_DIR,
        COL_SIZE
    };

    // A row for a hit: a folder shows its whole path in "Dir"; a file its
    // name, the folder that holds it and its size. The texts are shown
    // decoded; Target keeps the folder's original path for opening.
    GSearchItem(const std::string &path, bool folder, std::int64_t size);

    // What a double click opens: the folder itself, or the one that holds the
    // file, with the original bytes.
    std::string Target();

    // A double click with the left button opens Target with the desktop's handler.
    void OnMouseClick(GMouse &m) override;

private:
    // Kept only when it differs from the text of "Dir" (a name that is not
    // UTF-8, or a share address): most rows pay for one copy of the path.
    std::string target_;
};
