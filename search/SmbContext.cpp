#include "search/SmbContext.h"

#include <libsmbclient.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "search/SearchNames.h"
#include "search/SmbThreads.h"

namespace
{

// Making, starting and freeing a context change the library's shared state
// (its settings and their string pools) without a lock of its own; listing
// through a context does not, so only these wait for each other.
std::mutex setUpMutex;

// Anonymous access: no user, no password. A Kerberos ticket, when there is
// one, is used before this is asked.
void Anonymous(SMBCCTX *, const char *, const char *, char *, int, char *user, int userLength, char *password,
               int passwordLength)
{
    if (userLength > 0)
        user[0] = 0;
    if (passwordLength > 0)
        password[0] = 0;
}

SmbEntry::Kind KindOf(unsigned type)
{
    switch (type)
    {
    case SMBC_WORKGROUP: return SmbEntry::WORKGROUP;
    case SMBC_SERVER: return SmbEntry::SERVER;
    case SMBC_FILE_SHARE: return SmbEntry::DISK_SHARE;
    case SMBC_PRINTER_SHARE:
    case SMBC_COMMS_SHARE:
    case SMBC_IPC_SHARE: return SmbEntry::OTHER_SHARE;
    case SMBC_DIR: return SmbEntry::FOLDER;
    case SMBC_FILE: return SmbEntry::FILE;
    default: return SmbEntry::OTHER;
    }
}

bool IsDots(const char *name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

SmbContext::SmbContext(int timeoutMs)
{
    InitSmbThreads();
    std::lock_guard lock(setUpMutex);
    SMBCCTX *context = smbc_new_context();
    if (!context)
        return;
    smbc_setDebug(context, 0);
    smbc_setTimeout(context, timeoutMs);
    smbc_setOptionUseKerberos(context, 1);
    smbc_setOptionFallbackAfterKerberos(context, 1);
    smbc_setOptionUseCCache(context, 1);
    smbc_setOptionNoAutoAnonymousLogin(context, 0);
    smbc_setFunctionAuthDataWithContext(context, Anonymous);
    if (!smbc_init_context(context))
    {
        smbc_free_context(context, 1);
        return;
    }
    context_ = context;
}

SmbContext::~SmbContext()
{
    Close();
    std::lock_guard lock(setUpMutex);
    if (context_)
        smbc_free_context(context_, 1);
}

bool SmbContext::Open(const std::string &url)
{
    Close();
    if (!context_)
        return false;
    dir_ = smbc_getFunctionOpendir(context_)(context_, url.c_str());
    // A listing of a share or of a folder in one.
    plus_ = !SmbShareOf(url).empty();
    return dir_ != nullptr;
}

bool SmbContext::Next(SmbEntry &entry)
{
    if (!dir_)
        return false;
    auto *dir = static_cast<SMBCFILE *>(dir_);
    if (plus_)
    {
        struct stat info;
        while (const libsmb_file_info *file = smbc_getFunctionReaddirPlus2(context_)(context_, dir, &info))
        {
            if (!file->name || IsDots(file->name))
                continue;
            entry.Type = S_ISDIR(info.st_mode) ? SmbEntry::FOLDER : SmbEntry::FILE;
            entry.Name = file->name;
            entry.Size = std::int64_t(file->size);
            return true;
        }
        return false;
    }
    while (const smbc_dirent *item = smbc_getFunctionReaddir(context_)(context_, dir))
    {
        if (IsDots(item->name))
            continue;
        entry.Type = KindOf(item->smbc_type);
        entry.Name = item->name;
        entry.Size = 0;
        return true;
    }
    return false;
}

void SmbContext::Close()
{
    if (dir_ && context_)
        smbc_getFunctionClosedir(context_)(context_, static_cast<SMBCFILE *>(dir_));
    dir_ = nullptr;
}

std::optional<std::uint64_t> SmbContext::FileId(const std::string &url)
{
    struct stat info;
    if (!context_ || smbc_getFunctionStat(context_)(context_, url.c_str(), &info) != 0)
        return std::nullopt;
    // For a server that gives no id, libsmbclient makes one from the path:
    // then only a walk's depth limit ends a loop through links.
    return std::uint64_t(info.st_ino);
}

bool SmbContext::List(const std::string &url, std::vector<SmbEntry> &entries)
{
    if (!Open(url))
        return false;
    SmbEntry entry;
    while (Next(entry))
        entries.push_back(entry);
    Close();
    return true;
}
