// Asks the user for a login when a server or share refuses the one it was
// given (or a guest). The search worker asks as a question of its run and
// waits; the window answers.
#pragma once

#include <string>

#include "search/CredentialStore.h"
#include "zul/gui/GRun.h"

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
    // On the user interface thread: shows the question and answers through
    // reply, now or later (none when the user cancels). A stopped search, or
    // a run that ended, no longer waits: reply's withdrawal then takes the
    // question away.
    virtual void Ask(const LoginRequest &request, const GRunReply<LoginAnswer> &reply) = 0;
};
