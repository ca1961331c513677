// A store of int and text values by key, with a file format of its own.
//
// File format, version 1 (all numbers little-endian):
//   header  "ZPRP"          4 bytes, the signature
//           version         u16, 1
//           body length     u32, bytes of the body that follows
//           checksum        u32, FNV-1a (32 bit) of the body
//   body    entry count     u32
//           entries         in key order, each:
//             kind          u8, 1 = int, 2 = text
//             key length    u16, then that many key bytes
//             value         int: i32; text: u32 length, then that many bytes
// A reader refuses another signature or version, a body longer than the file
// or than kMaxBody, a wrong checksum, an unknown kind, a repeated key, and an
// entry running past the body or a body with bytes left over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

class GFile;

class ObjProperties
{
public:
    static constexpr std::uint32_t kMaxBody = 16u << 20;

    bool Get(const std::string &key, int &value) const;  // true when present as int
    bool Get(const std::string &key, std::string &value) const;  // true when present as text
    void Set(const std::string &key, int value);
    void Set(const std::string &key, const std::string &value);
    bool Remove(const std::string &key);
    void Empty();
    int Count() const { return int(values_.size()); }
    // Writes the store to file, or reads it from file replacing the contents.
    // A damaged, truncated or foreign file gives false and leaves the store unchanged.
    bool Serialize(GFile &file, bool write);

private:
    std::map<std::string, std::variant<int, std::string>> values_;
};
