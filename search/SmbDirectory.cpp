#include "search/SmbDirectory.h"

SmbDirectory::~SmbDirectory()
{
    EndListing();
}

bool SmbDirectory::FirstEntry(const std::string &spec)
{
    EndListing();
    std::string folder = spec;
    for (const char *every : {"/*.*", "/*"})
    {
        std::string_view suffix = every;
        if (folder.size() > suffix.size() && folder.ends_with(suffix))
        {
            folder.resize(folder.size() - suffix.size());
            break;
        }
    }
    open_ = context_.Open(folder);
    return open_ && NextEntry();
}

bool SmbDirectory::NextEntry()
{
    if (open_ && context_.Next(entry_))
        return true;
    entry_ = {};
    return false;
}

bool SmbDirectory::EndListing()
{
    bool wasOpen = open_;
    if (open_)
        context_.Close();
    open_ = false;
    entry_ = {};
    return wasOpen;
}
