// A modal one-line input dialog.
#pragma once

#include <string>

class GView;

class GInput
{
public:
    GInput(GView *parent, const char *initial, const char *message, const char *title,
           bool password = false);

    // 1 when the user pressed OK, 0 when cancelled.
    int DoModal();
    const char *GetStr() const { return text_.c_str(); }

private:
    GView *parent_;
    std::string text_, message_, title_;
    bool password_;
};
