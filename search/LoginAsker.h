// Asks the user for a login when a server or share refuses the one it was
// given (or a guest). The search worker asks and waits; the window answers.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "search/CredentialStore.h"

struct LoginRequest
{
    std::string Server;
    std::string Share;  // empty: the server's list of shares
    Login Previous;     // user and domain shown again; never the password
    bool Refused = false;  // a login was given and refused (a wrong password)
    bool CanRemember = false;
};

struct LoginAnswer
{
    Login Given;
    bool Remember = false;
};

class LoginAsker
{
public:
    virtual ~LoginAsker() = default;
    // Asks and waits for the answer; none when the user cancels. waitForStop(ms)
    // sleeps up to ms and returns true once the asking search is stopped: then
    // the question is withdrawn and Ask returns none at once.
    virtual std::optional<LoginAnswer> Ask(const LoginRequest &request,
                                           const std::function<bool(int ms)> &waitForStop) = 0;
};
