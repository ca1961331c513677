/*
 * Builds the status text for a failed listing from its address and errno value. The host is cut
 * out of the address, and related errno values share one short reason.
 */
#include "search/NetErrorText.h"

#include <cerrno>

#include "search/SearchNames.h"
#include "zul/core/ZulString.h"

std::string SmbServerOf(std::string_view url)
{
    if (!IsSmbPath(url))
        return {};
    std::string_view rest = url.substr(SmbScheme.size());
    // The path goes first, so that an '@' or ':' in a folder name is not taken for a separator:
    // user@nas:4450/music becomes user@nas:4450, then nas:4450, then nas.
    rest = rest.substr(0, rest.find('/'));
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // A bracketed IPv6 address keeps its colons.
    std::size_t port = rest.starts_with('[') ? rest.find("]:") : rest.rfind(':');
    if (port != std::string_view::npos)
        rest = rest.substr(0, rest.starts_with('[') ? port + 1 : port);
    // Decoding comes last, since an encoded '@' or ':' would otherwise split the host.
    return SmbDecode(rest);
}

bool IsLoginRefused(int error)
{
    return error == EACCES || error == EPERM;
}

std::string NetErrorReason(int error)
{
    switch (error)
    {
    case EACCES:
    case EPERM: return "access denied";
    case ETIMEDOUT:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN: return "not reachable";
    case ENOENT:
    case ENODEV: return "not found";
    default: return ErrorText(error);
    }
}

std::string NetErrorText(std::string_view url, int error, bool withPath)
{
    std::string text = "Error: server '" + SmbServerOf(url) + "': ";
    if (withPath)
        text += DisplayPath(url) + ": ";
    return text + NetErrorReason(error);
}
