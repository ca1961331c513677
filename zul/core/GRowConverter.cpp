/*
 * Chooses one conversion loop for a pair of depths at construction, which Convert then runs on
 * each row. Indexed sources use a table of finished target values, indexed targets with a palette
 * use a cache of nearest matches kept between rows, and other unequal depths pass through a 32-bit
 * colour. Table and cache hold results from the palettes as they were when read, so a converter
 * should not outlast a palette change.
 */
#include "zul/core/GRowConverter.h"

#include <cstring>

#include "zul/core/GPixelFormat.h"

using namespace GPixelFormat;

namespace {
constexpr std::size_t MatchSlots = 4096;
constexpr COLOUR MatchFilled = 0x1000000;
}  // namespace

COLOUR GRowConverter::IndexColour32(const GdcPalette *palette, int index)
{
    return palette ? palette->Colour24(index) | Opaque : Format<8>::ToColour32(COLOUR(index));
}

int GRowConverter::NearestIndex(const GdcPalette *palette, COLOUR colour32)
{
    int index = palette ? palette->MatchColour(colour32 & 0xffffff) : -1;
    // A negative match, as when there is no palette, falls back to the grey level.
    return index >= 0 ? index : int(Format<8>::FromColour32(colour32));
}

GRowConverter::GRowConverter(int dstBits, const GdcPalette *dstPalette, int srcBits, const GdcPalette *srcPalette)
    : bytesPerPixel_(BytesPerPixel(dstBits)), dstPalette_(dstPalette)
{
    // Leaves convert_ null, so Valid is false and Convert does nothing.
    if (!IsDepth(dstBits) || !IsDepth(srcBits))
        return;
    if (dstBits == srcBits)
    {
        convert_ = &Copy;
    }
    else if (srcBits == 8)
    {
        WithFormat(dstBits, [&](auto dst) {
            // Without a palette, index 128 becomes grey 128, stored for a 16-bit target as 0x8410.
            for (int i = 0; i < 256; i++)
                indexTable_[std::size_t(i)] = dst.FromColour32(IndexColour32(srcPalette, i));
            convert_ = &FromIndexed<decltype(dst)>;
        });
    }
    else if (dstBits == 8)
    {
        // An empty matches_ tells ToIndexed to write grey levels, so CachedIndex never runs with a
        // null palette.
        if (dstPalette_ && dstPalette_->GetSize() > 0)
            matches_.resize(MatchSlots);
        WithFormat(srcBits, [&](auto src) { convert_ = &ToIndexed<decltype(src)>; });
    }
    else
    {
        WithFormat(srcBits, [&](auto src) {
            WithFormat(dstBits, [&](auto dst) { convert_ = &Between<decltype(src), decltype(dst)>; });
        });
    }
}

void GRowConverter::Convert(std::uint8_t *dst, const std::uint8_t *src, int count)
{
    if (convert_ && count > 0)
        convert_(*this, dst, src, count);
}

void GRowConverter::Copy(GRowConverter &self, std::uint8_t *dst, const std::uint8_t *src, int count)
{
    // Equal depths may overlap, which memcpy would not allow.
    std::memmove(dst, src, std::size_t(count) * std::size_t(self.bytesPerPixel_));
}

template <class Dst>
void GRowConverter::FromIndexed(GRowConverter &self, std::uint8_t *dst, const std::uint8_t *src, int count)
{
    for (int i = 0; i < count; i++, dst += Dst::Bytes)
        Dst::Write(dst, self.indexTable_[src[i]]);
}

template <class Src>
void GRowConverter::ToIndexed(GRowConverter &self, std::uint8_t *dst, const std::uint8_t *src, int count)
{
    for (int i = 0; i < count; i++, src += Src::Bytes)
    {
        COLOUR colour32 = Src::ToColour32(Src::Read(src));
        dst[i] = std::uint8_t(self.matches_.empty() ? Format<8>::FromColour32(colour32)
                                                    : COLOUR(self.CachedIndex(colour32)));
    }
}

template <class Src, class Dst>
void GRowConverter::Between(GRowConverter &, std::uint8_t *dst, const std::uint8_t *src, int count)
{
    for (int i = 0; i < count; i++, src += Src::Bytes, dst += Dst::Bytes)
        Dst::Write(dst, Dst::FromColour32(Src::ToColour32(Src::Read(src))));
}

int GRowConverter::CachedIndex(COLOUR colour32)
{
    // The extra bit keeps black, now 0x1000000, from matching the zero key of an unfilled slot.
    COLOUR key = (colour32 & 0xffffff) | MatchFilled;
    // Each colour has one slot, black 2832; a different colour landing there replaces it, costing
    // only a repeated search.
    Match &slot = matches_[((key * 2654435761u) >> 20) % MatchSlots];
    if (slot.key != key)
        slot = {key, dstPalette_->MatchColour(colour32 & 0xffffff)};
    return slot.index;
}
