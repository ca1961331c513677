// A libsmbclient context: one per thread that talks to network shares, never
// shared. Access is anonymous (guest) or by the Kerberos ticket the user
// already has; no password is asked for or stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _SMBCCTX;

// What a network listing gives, one entry a resource.
struct SmbEntry
{
    enum Kind
    {
        WORKGROUP,
        SERVER,
        DISK_SHARE,
        OTHER_SHARE,  // printers, IPC$, ...
        FOLDER,
        FILE,
        OTHER
    };
    Kind Type = OTHER;
    std::string Name;  // as the server gives it (UTF-8), not encoded
    std::int64_t Size = 0;
};

class SmbContext
{
public:
    // timeoutMs: the limit of one network operation.
    explicit SmbContext(int timeoutMs = 20000);
    ~SmbContext();
    SmbContext(const SmbContext &) = delete;
    SmbContext &operator=(const SmbContext &) = delete;

    bool Valid() const { return context_ != nullptr; }

    // Opens a listing of an smb:// address; false when it cannot be opened.
    bool Open(const std::string &url);
    // The next entry of the open listing ("." and ".." left out); false at the end.
    bool Next(SmbEntry &entry);
    void Close();

    // The server's id of the file or folder at url, the same through every
    // link to it; none when it cannot be asked.
    std::optional<std::uint64_t> FileId(const std::string &url);

    // Reads a whole listing; false when it could not be opened.
    bool List(const std::string &url, std::vector<SmbEntry> &entries);

private:
    _SMBCCTX *context_ = nullptr;
    void *dir_ = nullptr;
    bool plus_ = false;  // the listing is of a share's folder: sizes come with it
};
