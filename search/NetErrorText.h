// What the status says when a server or a share cannot be listed.
#pragma once

#include <string>
#include <string_view>

// The host of an smb:// address, without user or port; empty for the network's root.
std::string SmbServerOf(std::string_view url);
// True for the answers of a server that wants another login.
bool IsLoginRefused(int error);
// "access denied", "not reachable", ... for an errno value.
std::string NetErrorReason(int error);
// "Error: server 'nas': access denied"; with a folder in a share, that
// folder's shown path comes before the reason.
std::string NetErrorText(std::string_view url, int error, bool withPath);
