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

    // What a double click opens: the folder itself, or the one that holds the file.
    const std::string &Target() const { return target_; }

    // A double click with the left button opens Target with the desktop's handler.
    void OnMouseClick(GMouse &m) override;

private:
    std::string target_;
};
