// Logins for network servers and shares. A login the user asks to remember
// goes to the desktop's Secret Service (libsecret), keyed by server and share;
// every other login lives only in this object, for the running program.
// Logins are never written to the settings file or a log.
//
// Shared by the search worker and its opener threads: every call is safe
// from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

struct Login
{
    std::string User;
    std::string Domain;  // empty: the server's own
    std::string Password;
};

class CredentialStore
{
public:
    // secretService: false keeps everything in memory (no desktop, tests).
    explicit CredentialStore(bool secretService = true);

    // True when a Secret Service answers, so that a login can be remembered.
    // Asked of the service once (it may take a moment: not on the user
    // interface thread).
    bool CanRemember();

    // The login for share on server, else the one for the whole server (share
    // empty). Server names are compared ignoring case.
    std::optional<Login> Find(const std::string &server, const std::string &share);
    // Keeps a login for the running program, and in the Secret Service when
    // remember is true and there is one.
    void Keep(const std::string &server, const std::string &share, const Login &login, bool remember);
    // Drops a login the server refused; a remembered one is not read again
    // until a new login is kept.
    void Refused(const std::string &server, const std::string &share);

private:
    using Key = std::pair<std::string, std::string>;
    static Key KeyOf(const std::string &server, const std::string &share);
    std::optional<Login> FindKey(const Key &key);

    std::mutex mutex_;
    std::map<Key, Login> session_;
    std::set<Key> refused_;  // not to be read from the Secret Service again
    bool useService_;
    std::optional<bool> serviceAnswers_;
};
