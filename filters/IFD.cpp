/*
 * Loads a directory entry and converts its values on demand. Read keeps the values as raw bytes,
 * either the four in the entry or a copy fetched from the offset, and the getters decode them
 * later through Unsigned in the byte order Read noted, so Read comes first. Values that could not
 * be loaded give a DataSize of 0, which GetArrayValue turns into 0.
 */
#include "filters/IFD.h"

#include <algorithm>

#include "zul/core/GFile.h"

bool IFD::Read(GFile &file, std::int64_t &budget)
{
    bigEndian_ = file.SwapBytes != 0;
    file >> Tag >> FieldType >> Count;
    if (file.Read(inlineValue_, 4) != 4)
        return false;
    // Right as an offset, but not always as a value: a big-endian SHORT 5 is stored as 00 05 00 00
    // and gives 0x00050000 here, while GetArrayValue takes 5 from the raw bytes.
    ValueWord = Unsigned(inlineValue_, 4);
    Data.clear();
    std::int64_t size = std::int64_t(TypeSize()) * Count;
    if (size <= 4)
        return true;
    // Validate before allocating: a count can claim gigabytes in a tiny file.
    if (size > budget || std::int64_t(ValueWord) + size > file.GetSize())
        return true;
    // The position is put back even when loading fails, so the caller can go on to the entry that
    // follows.
    std::int64_t back = file.GetPosition();
    Data.resize(std::size_t(size));
    if (file.Seek(ValueWord) != ValueWord || file.Read(Data.data(), size) != size)
        Data.clear();
    else
        budget -= size;
    file.Seek(back);
    return true;
}

int IFD::TypeSize() const
{
    switch (FieldType)
    {
        case BYTE:
        case ASCII:
        case SBYTE:
        case UNDEFINED: return 1;
        case SHORT:
        case SSHORT: return 2;
        case LONG:
        case SLONG:
        case FLOAT: return 4;
        case RATIONAL:
        case SRATIONAL:
        case DOUBLE: return 8;
        default: return 0;
    }
}

const std::uint8_t *IFD::GetData() const { return Data.empty() ? inlineValue_ : Data.data(); }

std::int64_t IFD::DataSize() const
{
    if (!Data.empty())
        return std::int64_t(Data.size());
    // Empty Data has two meanings: two SHORTs take 4 bytes and sit inline, three take 6 and were
    // not loaded.
    return std::int64_t(TypeSize()) * Count <= 4 ? 4 : 0;
}

std::uint32_t IFD::Unsigned(const std::uint8_t *p, int size) const
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(p[i]) << 8 * (bigEndian_ ? size - 1 - i : i);
    return value;
}

std::int64_t IFD::GetValue() const
{
    if (Count != 1)
        return 0;
    if (FieldType == ASCII)
    {
        // The decimal number the text begins with.
        std::int64_t value = 0;
        const std::uint8_t *text = GetData();
        std::int64_t length = std::min<std::int64_t>(DataSize(), Count);
        for (std::int64_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    }
    return GetArrayValue(0);
}

std::int64_t IFD::GetArrayValue(std::int64_t i) const
{
    int size = TypeSize();
    if (i < 0 || i >= std::int64_t(Count) || (i + 1) * size > DataSize())
        return 0;
    const std::uint8_t *p = GetData() + i * size;
    switch (FieldType)
    {
        case BYTE:
        case ASCII: return p[0];
        case SBYTE: return std::int8_t(p[0]);
        case SHORT: return Unsigned(p, 2);
        // The narrowing restores the sign: 0xfffe becomes -2.
        case SSHORT: return std::int16_t(Unsigned(p, 2));
        case LONG: return Unsigned(p, 4);
        case SLONG: return std::int32_t(Unsigned(p, 4));
        default: return 0;
    }
}
