// One entry of a TIFF image file directory.
#pragma once

#include <cstdint>
#include <vector>

class GFile;

class IFD
{
public:
    // Field type codes of the TIFF 6.0 standard.
    enum Type : std::uint16_t
    {
        BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, SBYTE = 6,
        UNDEFINED = 7, SSHORT = 8, SLONG = 9, SRATIONAL = 10, FLOAT = 11, DOUBLE = 12
    };

    std::vector<std::uint8_t> Data;  // the values as stored, when they take more than 4 bytes
    std::uint16_t Tag = 0;
    std::uint16_t FieldType = 0;
    std::uint32_t Count = 0;
    // The values themselves when they fit in 4 bytes, else the file offset of the values.
    std::uint32_t ValueWord = 0;

    // Reads the 12-byte entry at the file position in the file's byte order.
    // Values stored elsewhere are read when they lie inside the file and fit
    // in budget, which they are taken from; otherwise Data stays empty and
    // they read as 0. False when the file ends inside the entry.
    bool Read(GFile &file, std::int64_t &budget);
    int TypeSize() const;
    // The stored values, and how many bytes of them there are.
    const std::uint8_t *GetData() const;
    std::int64_t DataSize() const;
    // The value of a single-valued entry; 0 for other entries and types.
    std::int64_t GetValue() const;
    // Value number i, 0 when the entry has no such value.
    std::int64_t GetArrayValue(std::int64_t i) const;

private:
    std::uint32_t Unsigned(const std::uint8_t *p, int size) const;

    std::uint8_t inlineValue_[4] = {};  // the value word as stored
    bool bigEndian_ = false;
};
