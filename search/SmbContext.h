// A libsmbclient context: one per thread that talks to network shares, never
// shared. Access is by the Kerberos ticket the user already has, else by the
// login kept for the server or share, else anonymous (guest).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _SMBCCTX;
class CredentialStore;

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
    // timeoutMs: the limit of one network operation. logins: where the
    // logins come from; none: guest and Kerberos only.
    static constexpr int DefaultTimeoutMs = 20000;
    explicit SmbContext(int timeoutMs = DefaultTimeoutMs, std::shared_ptr<CredentialStore> logins = {});
    ~SmbContext();
    SmbContext(const SmbContext &) = delete;
    SmbContext &operator=(const SmbContext &) = delete;

    bool Valid() const { return context_ != nullptr; }

    // Opens a listing of an smb:// address; false when it cannot be opened.
    bool Open(const std::string &url);
    // The next entry of the open listing ("." and ".." left out); false at
    // the end, or when the listing broke off (then Error() is set).
    bool Next(SmbEntry &entry);
    // Why the last Open, Next or List failed (an errno value); 0 after success.
    int Error() const { return error_; }
    void Close();

    // The server's id of the file or folder at url, the same through every
    // link to it; none when it cannot be asked.
    std::optional<std::uint64_t> FileId(const std::string &url);

    // Reads a whole listing; false when it could not be opened or broke off.
    bool List(const std::string &url, std::vector<SmbEntry> &entries);

private:
    static void Authenticate(_SMBCCTX *context, const char *server, const char *share, char *workgroup,
                             int workgroupLength, char *user, int userLength, char *password, int passwordLength);

    _SMBCCTX *context_ = nullptr;
    std::shared_ptr<CredentialStore> logins_;
    void *dir_ = nullptr;
    bool plus_ = false;  // the listing is of a share's folder: sizes come with it
    int error_ = 0;
};
