#include "search/SmbContext.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "search/CredentialStore.h"
#include "search/SearchNames.h"
#include "search/SmbLibrary.h"
#include "search/SmbThreads.h"

namespace
{

// Making, starting and freeing a context change the library's shared state
// (its settings and their string pools) without a lock of its own; listing
// through a context does not, so only these wait for each other.
std::mutex setUpMutex;

// Copies text into one of libsmbclient's buffers; a text that does not fit
// gives an empty one (a cut password would only be refused).
void Fill(char *buffer, int length, const std::string &text)
{
    if (length <= 0)
        return;
    bool fits = text.size() < std::size_t(length);
    std::memcpy(buffer, text.data(), fits ? text.size() : 0);
    buffer[fits ? text.size() : 0] = 0;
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

// A Kerberos ticket, when there is one, is used before this is asked. No
// login kept: anonymous, no user and no password.
void SmbContext::Authenticate(SMBCCTX *context, const char *server, const char *share, char *workgroup,
                              int workgroupLength, char *user, int userLength, char *password, int passwordLength)
{
    auto *self = static_cast<SmbContext *>(Smb()->GetUserData(context));
    // The list of a server's shares is read through its IPC$ share.
    std::string shareName = share && std::strcmp(share, "IPC$") != 0 ? share : "";
    std::optional<Login> login;
    if (self && self->logins_ && server)
        login = self->logins_->Find(server, shareName);
    Fill(user, userLength, login ? login->User : "");
    Fill(password, passwordLength, login ? login->Password : "");
    if (login && !login->Domain.empty())
        Fill(workgroup, workgroupLength, login->Domain);
}

SmbContext::SmbContext(int timeoutMs, std::shared_ptr<CredentialStore> logins) : logins_(std::move(logins))
{
    const SmbLibrary *smb = Smb();
    if (!smb)
        return;
    InitSmbThreads();
    std::lock_guard lock(setUpMutex);
    SMBCCTX *context = smb->NewContext();
    if (!context)
        return;
    smb->SetDebug(context, 0);
    smb->SetTimeout(context, timeoutMs);
    smb->SetUseKerberos(context, 1);
    smb->SetFallbackAfterKerberos(context, 1);
    smb->SetUseCCache(context, 1);
    smb->SetNoAutoAnonymousLogin(context, 0);
    smb->SetUserData(context, this);
    smb->SetAuthData(context, Authenticate);
    if (!smb->InitContext(context))
    {
        smb->FreeContext(context, 1);
        return;
    }
    context_ = context;
}

SmbContext::~SmbContext()
{
    Close();
    std::lock_guard lock(setUpMutex);
    if (context_)
        Smb()->FreeContext(context_, 1);
}

bool SmbContext::Open(const std::string &url)
{
    Close();
    error_ = EIO;
    if (!context_)
        return false;
    errno = 0;
    dir_ = Smb()->Opendir(context_)(context_, url.c_str());
    // libsmbclient reads a folder's whole listing here: a listing that
    // breaks off fails the open.
    error_ = dir_ ? 0 : errno ? errno : EIO;
    // A listing of a share or of a folder in one.
    plus_ = !SmbShareOf(url).empty();
    return dir_ != nullptr;
}

bool SmbContext::Next(SmbEntry &entry)
{
    if (!dir_)
        return false;
    auto *dir = static_cast<SMBCFILE *>(dir_);
    // The end of a listing leaves errno alone; a failure sets it.
    errno = 0;
    if (plus_)
    {
        struct stat info;
        while (const libsmb_file_info *file = Smb()->ReaddirPlus2(context_)(context_, dir, &info))
        {
            if (!file->name || IsDots(file->name))
                continue;
            entry.Type = S_ISDIR(info.st_mode) ? SmbEntry::FOLDER : SmbEntry::FILE;
            entry.Name = file->name;
            entry.Size = std::int64_t(file->size);
            return true;
        }
        error_ = errno;
        return false;
    }
    while (const smbc_dirent *item = Smb()->Readdir(context_)(context_, dir))
    {
        if (IsDots(item->name))
            continue;
        entry.Type = KindOf(item->smbc_type);
        entry.Name = item->name;
        entry.Size = 0;
        return true;
    }
    error_ = errno;
    return false;
}

void SmbContext::Close()
{
    if (dir_ && context_)
        Smb()->Closedir(context_)(context_, static_cast<SMBCFILE *>(dir_));
    dir_ = nullptr;
}

std::optional<std::uint64_t> SmbContext::FileId(const std::string &url)
{
    struct stat info;
    if (!context_ || Smb()->Stat(context_)(context_, url.c_str(), &info) != 0)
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
    return error_ == 0;
}
