/*
 * Keeps named int and text values in a map and stores them in a file as a 14-byte header followed
 * by a checksummed body. Writing encodes the whole body in memory first, so its length and
 * checksum can go into the header before it. Reading checks the header, then the checksum, then
 * each entry, and Serialize replaces the current values only when all of that has succeeded.
 * EncodeBody and DecodeEntry must agree on the entry layout, and numbers are little-endian on any
 * machine.
 */
#include "zul/core/ObjProperties.h"

#include <limits>

#include "zul/core/GFile.h"

namespace
{

constexpr char kSignature[4] = {'Z', 'P', 'R', 'P'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint8_t kKindInt = 1;
constexpr std::uint8_t kKindText = 2;
// Signature 4, version 2, body length 4 and checksum 4 bytes.
constexpr int kHeaderSize = 14;

// Stored files carry this value, so changing the calculation would make them unreadable. The
// unsigned char keeps bytes above 127 from being sign-extended, and the product wraps at 32 bits.
std::uint32_t Checksum(const std::string &bytes)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// The value 258 in 2 bytes is written as 2, 1. bytes may be at most 4, the width of value.
void PutLittleEndian(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += char(value >> (8 * i));
}

// Reads little-endian fields from a byte string; never past its end.
class BodyReader
{
public:
    // Only a reference is kept, so the string must outlive the reader.
    explicit BodyReader(const std::string &bytes) : bytes_(bytes) {}

    bool Number(std::uint32_t &value, int size)
    {
        if (Left() < std::size_t(size))
            return false;
        value = 0;
        // Starts at the highest byte, which is stored last: 2, 1 gives 1 * 256 + 2 = 258.
        for (int i = size - 1; i >= 0; i--)
            value = value << 8 | std::uint8_t(bytes_[at_ + std::size_t(i)]);
        at_ += std::size_t(size);
        return true;
    }

    bool Text(std::string &text, std::uint32_t length)
    {
        if (Left() < length)
            return false;
        text.assign(bytes_, at_, length);
        at_ += length;
        return true;
    }

    // Cannot wrap below zero, because at_ moves only after a check against this count.
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    const std::string &bytes_;
    std::size_t at_ = 0;
};

using Values = std::map<std::string, std::variant<int, std::string>>;

bool EncodeBody(const Values &values, std::string &body)
{
    PutLittleEndian(body, std::uint32_t(values.size()), 4);
    for (const auto &[key, value] : values)
    {
        // The key length is stored in 2 bytes, so a longer key could not be read back.
        if (key.size() > std::numeric_limits<std::uint16_t>::max())
            return false;
        const auto *text = std::get_if<std::string>(&value);
        // An entry is kind, key length, key, then the int or the text length and text. Key ab with
        // the int 5 takes 1 + 2 + 2 + 4 = 9 bytes.
        body += char(text ? kKindText : kKindInt);
        PutLittleEndian(body, std::uint32_t(key.size()), 2);
        body += key;
        if (text)
        {
            if (text->size() > ObjProperties::kMaxBody)
                return false;
            PutLittleEndian(body, std::uint32_t(text->size()), 4);
            body += *text;
        }
        else
        {
            PutLittleEndian(body, std::uint32_t(std::get<int>(value)), 4);
        }
        if (body.size() > ObjProperties::kMaxBody)
            return false;
    }
    return true;
}

bool DecodeEntry(BodyReader &reader, Values &values)
{
    std::uint32_t kind, keyLength;
    std::string key;
    if (!reader.Number(kind, 1) || !reader.Number(keyLength, 2) || !reader.Text(key, keyLength))
        return false;
    // The encoder writes from a map, where keys are unique, so a repeated key marks a bad body.
    if (values.count(key))
        return false;
    // Holds the value itself for an int and the length in bytes for a text. An int of -1 is stored
    // as four bytes of 255 and converts back to -1.
    std::uint32_t number;
    if (!reader.Number(number, 4))
        return false;
    if (kind == kKindInt)
    {
        values.emplace(std::move(key), int(number));
        return true;
    }
    std::string text;
    if (kind != kKindText || !reader.Text(text, number))
        return false;
    values.emplace(std::move(key), std::move(text));
    return true;
}

bool DecodeBody(const std::string &body, Values &values)
{
    BodyReader reader(body);
    std::uint32_t count;
    if (!reader.Number(count, 4))
        return false;
    // Nothing is reserved from count: one that is too large simply fails at the first entry that
    // is not there.
    for (std::uint32_t i = 0; i < count; i++)
    {
        if (!DecodeEntry(reader, values))
            return false;
    }
    // Bytes left over after the last entry also make the body invalid.
    return reader.Left() == 0;
}

bool ReadStore(GFile &file, Values &values)
{
    std::string header(kHeaderSize, '\0');
    if (file.Read(header.data(), kHeaderSize) != kHeaderSize)
        return false;
    if (header.compare(0, 4, kSignature, 4) != 0)
        return false;
    BodyReader reader(header);
    std::string signature;
    std::uint32_t version = 0, length = 0, checksum = 0;
    // These four reads cannot fail, as they add up to exactly the header size.
    reader.Text(signature, 4);
    reader.Number(version, 2);
    reader.Number(length, 4);
    reader.Number(checksum, 4);
    // The length is checked against the limit and the rest of the file before memory is allocated
    // for the body.
    if (version != kVersion || length > ObjProperties::kMaxBody ||
        std::int64_t(length) > file.GetSize() - file.GetPosition())
        return false;
    std::string body(length, '\0');
    if (file.Read(body.data(), length) != std::int64_t(length) || Checksum(body) != checksum)
        return false;
    return DecodeBody(body, values);
}

bool WriteStore(GFile &file, const Values &values)
{
    std::string body;
    if (!EncodeBody(values, body))
        return false;
    std::string header(kSignature, 4);
    PutLittleEndian(header, kVersion, 2);
    PutLittleEndian(header, std::uint32_t(body.size()), 4);
    PutLittleEndian(header, Checksum(body), 4);
    return file.WriteStr(header) && file.WriteStr(body);
}

}  // namespace

// Values are not converted: a key that holds a text gives false here and leaves value untouched.
bool ObjProperties::Get(const std::string &key, int &value) const
{
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second))
        return false;
    value = std::get<int>(it->second);
    return true;
}

bool ObjProperties::Get(const std::string &key, std::string &value) const
{
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
        return false;
    value = std::get<std::string>(it->second);
    return true;
}

void ObjProperties::Set(const std::string &key, int value)
{
    // Replaces an earlier value of either type.
    values_[key] = value;
}

void ObjProperties::Set(const std::string &key, const std::string &value)
{
    values_[key] = value;
}

bool ObjProperties::Remove(const std::string &key)
{
    return values_.erase(key) > 0;
}

void ObjProperties::Empty()
{
    values_.clear();
}

bool ObjProperties::Serialize(GFile &file, bool write)
{
    if (!file.Open())
        return false;
    if (write)
        return WriteStore(file, values_);
    // Read into a separate map, so a failed read leaves the current values as they were. A
    // successful one replaces them all rather than merging.
    Values read;
    if (!ReadStore(file, read))
        return false;
    values_ = std::move(read);
    return true;
}
