// The command line that hands an e-mail address to the mail program.
#pragma once

#include <string>
#include <string_view>

// True for a link that names an e-mail address: "mailto:" in any case at its
// start, or an '@' and no '/'.
bool IsEmailLink(std::string_view link);

// Puts link into the mail program's command (at "%1", or appended after a
// space) and splits the result into the program (its quotes removed) and the
// arguments. False, and nothing to run, when the link would not stay one
// plain argument (spaces, quotes, backslashes, control bytes, a leading '-')
// or the program name has no end.
bool BuildMailCommand(const std::string &command, std::string_view link, std::string &program, std::string &args);
