// Names and paths as the file search shows, matches and joins them.
//
// A Linux file name is bytes. Rows show it decoded as UTF-8, each byte that
// is not part of a valid sequence shown as U+FFFD (as the file managers do);
// the pattern is matched against the decoded name, so that '?' is one
// character; and a row opens with the original bytes.
//
// Share paths are smb:// addresses whose names are percent-encoded; they are
// shown decoded.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view SmbScheme = "smb://";

bool IsSmbPath(std::string_view path);
// The share an address lies in, "smb://server/share"; empty when it names
// no share (the network, a workgroup, a server).
std::string_view SmbShareOf(std::string_view path);

// The name or path as valid UTF-8: invalid bytes become U+FFFD.
std::string DisplayName(std::string_view bytes);
// A path as a row shows it: a share address decoded, a local path as DisplayName.
std::string DisplayPath(std::string_view path);

// A name made safe for an smb:// address: every byte outside the unreserved
// set of RFC 3986 is written as %XX.
std::string SmbEncode(std::string_view name);
// The reverse; a '%' not followed by two hex digits stays as it is.
std::string SmbDecode(std::string_view text);

// The path of name in folder: a share folder gets the name encoded.
std::string JoinPath(const std::string &folder, std::string_view name);

// A shell-style pattern ('*' any run, '?' one character, ASCII case
// ignored) matched against whole names, by characters of the decoded name.
class NamePattern
{
public:
    explicit NamePattern(std::string pattern);
    bool Matches(std::string_view name) const;
    bool Empty() const { return pattern_.empty(); }

private:
    std::string pattern_;
    std::u32string wide_;
    bool ascii_;
};
