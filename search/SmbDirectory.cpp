/*
 * Lists one network folder at a time through a borrowed context: FirstEntry opens the listing and
 * loads its first entry, NextEntry moves on and EndListing closes it. When there is no further
 * entry, entry_ is blank.
 */
#include "search/SmbDirectory.h"

#include "search/NetErrorText.h"
#include "search/SearchNames.h"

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
    // Each refusal asks NewLogin again, so this ends only when the open succeeds, fails for
    // another reason or NewLogin returns false.
    while (!open_ && IsLoginRefused(context_.Error()) && NewLogin && NewLogin(folder))
        open_ = context_.Open(folder);
    address_ = std::move(folder);
    if (!open_)
        Failed();
    return open_ && NextEntry();
}

bool SmbDirectory::NextEntry()
{
    if (open_ && context_.Next(entry_))
        return true;
    // Next gives false at the normal end too; Failed tells the two apart by Error().
    if (open_)
        Failed();
    entry_ = {};
    return false;
}

std::optional<VDirectory::FolderKey> SmbDirectory::FolderId()
{
    std::string_view share = SmbShareOf(address_);
    std::optional<std::uint64_t> id = open_ && !share.empty() ? context_.FileId(address_) : std::nullopt;
    if (!id)
        return std::nullopt;
    return FolderKey{std::string(share), *id};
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

void SmbDirectory::Failed()
{
    if (context_.Error() && OnError)
        OnError(address_, context_.Error());
}
