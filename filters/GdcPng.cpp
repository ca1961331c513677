#include "filters/GdcPng.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <zlib.h>

#include "filters/Adler32.h"
#include "filters/BigBytes.h"
#include "filters/PngRowFormat.h"
#include "filters/PngUnfilter.h"
#include "filters/WholeInflate.h"

namespace {

// Deflate cannot expand a byte of input into more than 1032 bytes (a
// 258-byte match costs at least two bits), so a header asking for more raw
// bytes than that times the file size describes data the file cannot hold;
// it is refused before the surface is allocated.
constexpr std::int64_t MAX_DEFLATE_RATIO = 1032;
constexpr std::uint32_t MAX_CHUNK_LENGTH = 0x7fffffff;
constexpr std::size_t INFLATE_BUFFER = 65536;
// zlib copies the last 32 KB of every call's output into its window: a
// larger output buffer makes that copy a smaller part of the work.
constexpr std::size_t INFLATED_BUFFER = 262144;
constexpr std::size_t DEFLATE_BLOCK = 32768;
// Text beyond these is passed over, so a file cannot make us hold much.
constexpr std::uint32_t MAX_TEXT_CHUNK = 65536;
constexpr std::size_t MAX_TEXT_CHUNKS = 64;
constexpr std::size_t MAX_KEYWORD = 79;
// Reading the image data whole may take this much memory beyond the surface's size.
constexpr std::int64_t WHOLE_STREAM_SLACK = std::int64_t(48) << 20;

std::unique_ptr<std::uint8_t[]> NewBytes(std::size_t size)
{
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

} // namespace

struct GdcPng::Reader
{
    z_stream stream{};
    int status;
    std::unique_ptr<std::uint8_t[]> in = NewBytes(INFLATE_BUFFER);
    std::unique_ptr<std::uint8_t[]> out = NewBytes(INFLATED_BUFFER);

    std::uint32_t check = 1;   // the Adler-32 of what was inflated so far
    std::uint32_t lastIn = 0;  // the last four bytes inflate took: the stream's check once it ends

    // The image data read whole (packed, when it is) and its inflated rows.
    bool planned = false;
    BigBytes packed;
    std::size_t packedSize = 0;
    std::size_t packedRoom = 0;
    BigBytes raw;

    Reader()
    {
        status = inflateInit(&stream);
        // The stream's check is computed here instead, several times faster.
        if (status == Z_OK)
            inflateValidate(&stream, 0);
    }
    ~Reader() { inflateEnd(&stream); }

    // inflate, ending in Z_DATA_ERROR as zlib's own check would when the
    // stream's check differs from what was inflated.
    int Inflate()
    {
        const Bytef *in = stream.next_in, *out = stream.next_out;
        int result = inflate(&stream, Z_SYNC_FLUSH);
        const auto took = std::size_t(stream.next_in - in);
        for (const Bytef *byte = stream.next_in - std::min<std::size_t>(took, 4); byte < stream.next_in; ++byte)
            lastIn = lastIn << 8 | *byte;
        check = Adler32(check, out, std::size_t(stream.next_out - out));
        if (result == Z_STREAM_END && check != lastIn)
            result = Z_DATA_ERROR;
        return result;
    }
};

struct GdcPng::Writer
{
    z_stream stream{};
    int initStatus;
    std::unique_ptr<std::uint8_t[]> in = NewBytes(DEFLATE_BLOCK);
    std::unique_ptr<std::uint8_t[]> out = NewBytes(DEFLATE_BLOCK);

    explicit Writer(int level) { initStatus = deflateInit(&stream, level); }
    ~Writer() { deflateEnd(&stream); }
};

GdcPng::GdcPng()
{
    Props.Set("Type", std::string("Portable Network Graphic"));
    Props.Set("Extension", std::string("PNG"));
}

// ---------------------------------------------------------------- reading

bool GdcPng::ReadSurface(GSurface *surface)
{
    if (!surface)
        return false;
    Surface = surface;
    Header = PngHeader();
    HeaderRead = false;
    Text.clear();
    Reader reader;
    if (!reader.in || !reader.out || !FindHeader(0, PNG_SIGNATURE, this))
        return false;
    bool ok = true, ended = false;
    while (ok && !ended) {
        std::uint8_t head[8];
        if (Read(head, 8) != 8)
            break;
        const std::uint32_t length = PngGet32(head), type = PngGet32(head + 4);
        if (length > MAX_CHUNK_LENGTH)
            break;
        switch (type) {
        case PNG_CHUNK_IHDR:
            ok = ReadHeader(length);
            break;
        case PNG_CHUNK_PLTE:
            ok = ReadPalette(length);
            break;
        case PNG_CHUNK_IDAT:
            ok = ReadImageData(reader, length);
            break;
        case PNG_CHUNK_TEXT:
            ok = ReadText(length);
            break;
        case PNG_CHUNK_IEND:
            ended = true;  // its CRC may be missing; nothing follows
            break;
        default:
            ok = Seek(length, 1) >= 0;
            break;
        }
        // The CRC is passed over: a damaged CRC does not stop the reader.
        if (ok && !ended)
            ok = Seek(4, 1) >= 0;
    }
    if (reader.packedSize > 0)
        ok = InflateGathered(reader) && ok;
    if (HeaderRead && !Header.interlace && !AllRowsStored())
        FillRows(Row);
    return ok && ended && HeaderRead && AllRowsStored();
}

bool GdcPng::ReadText(std::uint32_t length)
{
    if (length > MAX_TEXT_CHUNK || Text.size() >= MAX_TEXT_CHUNKS)
        return Seek(length, 1) >= 0;
    std::string bytes(length, '\0');
    if (Read(bytes.data(), length) != std::int64_t(length))
        return false;
    const std::size_t end = bytes.find('\0');
    // A chunk without its separator or keyword is damaged: it is left out.
    if (end != std::string::npos && end > 0 && end <= MAX_KEYWORD)
        Text.emplace_back(bytes.substr(0, end), bytes.substr(end + 1));
    return true;
}

void GdcPng::FillRows(int from)
{
    // White: all bits set is index 255, white, or opaque white.
    const std::size_t lineBytes = std::size_t(Surface->X()) * std::size_t(Surface->GetBits() / 8);
    for (int y = from; y < Surface->Y(); ++y)
        if (std::uint8_t *line = (*Surface)[y])
            std::memset(line, 0xff, lineBytes);
}

bool GdcPng::ReadHeader(std::uint32_t length)
{
    if (HeaderRead || length < PNG_HEADER_SIZE)  // a second or short header
        return false;
    if (Read(Header.bytes, PNG_HEADER_SIZE) != PNG_HEADER_SIZE || !Header.Decode())
        return false;
    if (Seek(length - PNG_HEADER_SIZE, 1) < 0)
        return false;
    // Sizes are checked before any product of them can overflow.
    if (std::int64_t(Header.width) * Header.height > GSurface::MaxPixels ||
        Header.RawSize() > MAX_DEFLATE_RATIO * GetSize())
        return false;
    if (!Surface->Create(Header.width, Header.height, Header.SurfaceBits(), 0, false))
        return false;
    // Passes spread every row over the image: fill first. Otherwise the rows
    // the data does not reach are filled when reading ends.
    if (Header.interlace)
        FillRows(0);

    const std::size_t rowBytes = std::size_t(Header.RowBytes(Header.width));
    Prior = NewBytes(rowBytes);
    Current = NewBytes(rowBytes);
    Pending = NewBytes(rowBytes + 1);
    if (!Prior || !Current || !Pending)
        return false;
    HeaderRead = true;
    StartPass(0);
    return true;
}

bool GdcPng::ReadPalette(std::uint32_t length)
{
    if (!HeaderRead)  // no surface to attach it to yet
        return Seek(length, 1) >= 0;
    const int entries = int(std::min<std::uint32_t>(length / 3, 256));
    std::uint8_t rgb[256 * 3];
    if (Read(rgb, entries * 3) != entries * 3)
        return false;
    if (Seek(length - std::uint32_t(entries * 3), 1) < 0)
        return false;
    if (Header.colourType == PNG_GREY || Header.colourType == PNG_GREY_ALPHA)
        return true;
    GdcPalette *palette = GdcPalette::New(entries, rgb);
    Surface->Palette(palette, true);
    return palette != nullptr;
}

bool GdcPng::ReadImageData(Reader &reader, std::uint32_t length)
{
    // Data before the header, or after the stream has failed.
    if (!HeaderRead || (reader.status != Z_OK && reader.status != Z_STREAM_END))
        return false;
    if (!reader.planned)
        PlanImageData(reader);
    if (reader.packed)
        return GatherImageData(reader, length);
    // Data after the end of the stream or after the last row adds nothing to
    // the image, which is whole: passed over, as other decoders do, and not
    // inflated, so no stream costs more than the image needs.
    if (reader.status == Z_STREAM_END || AllRowsStored())
        return Seek(length, 1) >= 0;
    while (length > 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(length, INFLATE_BUFFER);
        if (Read(reader.in.get(), piece) != piece)
            return false;
        length -= piece;
        if (!InflatePiece(reader, reader.in.get(), piece))
            return false;
        if (reader.status == Z_STREAM_END || AllRowsStored())
            return Seek(length, 1) >= 0;  // bytes after the stream end are ignored
    }
    return true;
}

// The image data is read whole and inflated in one call when the file's
// remaining bytes and the inflated rows together take little more memory
// than the surface; otherwise it is inflated a chunk at a time.
void GdcPng::PlanImageData(Reader &reader)
{
    reader.planned = true;
    const std::int64_t rest = std::max<std::int64_t>(GetSize() - GetPosition(), 0);
    const std::int64_t surfaceBytes = std::int64_t(Surface->GetRowStep()) * Surface->Y();
    if (Header.RawSize() + rest > surfaceBytes + WHOLE_STREAM_SLACK)
        return;
    reader.raw = NewBigBytes(std::size_t(Header.RawSize()));
    reader.packed = NewBigBytes(std::size_t(rest));
    reader.packedRoom = std::size_t(rest);
    if (!reader.raw || !reader.packed)
        reader.packed.reset();
}

bool GdcPng::GatherImageData(Reader &reader, std::uint32_t length)
{
    const std::int64_t take = std::min<std::int64_t>(length, std::int64_t(reader.packedRoom - reader.packedSize));
    const std::int64_t got = std::max<std::int64_t>(Read(reader.packed.get() + reader.packedSize, take), 0);
    reader.packedSize += std::size_t(got);
    return got == length;
}

bool GdcPng::InflateGathered(Reader &reader)
{
    WholeInflate whole;
    const std::int64_t produced =
        whole.Run(reader.packed.get(), reader.packedSize, reader.raw.get(), std::size_t(Header.RawSize()));
    if (produced >= 0) {
        ProcessRows(reader.raw.get(), std::size_t(produced));
        return true;
    }
    // Damaged, or more than the image: zlib says which rows come before that.
    for (std::size_t at = 0; at < reader.packedSize && reader.status == Z_OK && !AllRowsStored(); at += INFLATE_BUFFER)
        if (!InflatePiece(reader, reader.packed.get() + at, std::min(reader.packedSize - at, INFLATE_BUFFER)))
            return false;
    return true;
}

bool GdcPng::InflatePiece(Reader &reader, const std::uint8_t *data, std::size_t size)
{
    z_stream &z = reader.stream;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    bool filled = false;
    while (reader.status == Z_OK && (z.avail_in > 0 || filled)) {
        z.next_out = reader.out.get();
        z.avail_out = INFLATED_BUFFER;
        reader.status = reader.Inflate();
        const std::size_t produced = INFLATED_BUFFER - z.avail_out;
        filled = z.avail_out == 0;
        if (reader.status == Z_OK || reader.status == Z_STREAM_END)
            ProcessRows(reader.out.get(), produced);
        if (AllRowsStored())
            return true;
        if (reader.status == Z_BUF_ERROR) {  // wants the next piece
            reader.status = Z_OK;
            break;
        }
    }
    return reader.status == Z_OK || reader.status == Z_STREAM_END;
}

void GdcPng::StartPass(int index)
{
    // Empty passes of small interlaced images store no rows at all.
    for (PassIndex = index; PassIndex < Header.Passes(); ++PassIndex) {
        Pass = Header.Pass(PassIndex);
        if (!Pass.Empty())
            break;
    }
    Row = 0;
    PendingSize = 0;
    if (PassIndex < Header.Passes())
        std::memset(Prior.get(), 0, std::size_t(Header.RowBytes(Pass.width)));
    PriorRow = Prior.get();
}

void GdcPng::ProcessRows(const std::uint8_t *data, std::size_t size)
{
    while (size > 0 && !AllRowsStored()) {
        const std::size_t stored = std::size_t(Header.RowBytes(Pass.width)) + 1;  // with the filter type
        const std::uint8_t *raw;
        if (PendingSize == 0 && size >= stored) {
            raw = data;
            data += stored;
            size -= stored;
        } else {  // the row continues in a later piece of the stream
            const std::size_t take = std::min(stored - PendingSize, size);
            std::memcpy(Pending.get() + PendingSize, data, take);
            PendingSize += take;
            data += take;
            size -= take;
            if (PendingSize < stored)
                return;
            raw = Pending.get();
            PendingSize = 0;
        }
        std::uint8_t *line = (*Surface)[Pass.y0 + Row * Pass.dy];
        if (line && RowsToBgr()) {
            // In one pass over the row (such passes start at x 0), the row
            // above being the prior one.
            UnfilterToBgr(raw[0], raw + 1, PriorRow, line, std::size_t(Pass.width), std::size_t(Header.FilterBpp()));
            PriorRow = line;
        } else if (line && RowsAsStored()) {
            // The surface row is the unfiltered row, and the row above it
            // the prior one.
            Unfilter(raw[0], raw + 1, PriorRow, line, stored - 1, std::size_t(Header.FilterBpp()));
            PriorRow = line;
        } else {
            Unfilter(raw[0], raw + 1, PriorRow, Current.get(), stored - 1, std::size_t(Header.FilterBpp()));
            if (line)
                StoreRow(Header, Pass, Current.get(), line);
            std::swap(Prior, Current);
            PriorRow = Prior.get();
        }
        if (++Row == Pass.height)
            StartPass(PassIndex + 1);
    }
}

// ---------------------------------------------------------------- writing

bool GdcPng::WriteSurface(GSurface *surface)
{
    Writer writer(CompressionLevel);
    if (!surface || !Open() || !ChooseHeader(surface))
        return false;
    // Cut the file first: writing over a longer file must not leave its tail.
    if (!SetSize(0) || Seek(0, 0) != 0)
        return false;

    bool ok = Write(PNG_SIGNATURE, PNG_SIGNATURE_SIZE) == PNG_SIGNATURE_SIZE &&
              WriteChunk(PNG_CHUNK_IHDR, Header.bytes, PNG_HEADER_SIZE) && WritePalette(surface) && WriteText();
    if (ok) {
        if (!writer.in || !writer.out) {
            Props.Set("errormsg", std::string("Buffer memory allocation error."));
            ok = false;
        } else if (writer.initStatus != Z_OK) {
            Props.Set("errormsg", std::string("Compressor failed to initialize."));
            ok = false;
        } else {
            ok = WriteImageData(writer, surface);
        }
    }
    const std::uint8_t none = 0;
    return WriteChunk(PNG_CHUNK_IEND, &none, 0) && ok;
}

bool GdcPng::ChooseHeader(GSurface *surface)
{
    Header = PngHeader();
    Header.width = surface->X();
    Header.height = surface->Y();
    Header.depth = 8;
    const GdcPalette *palette = surface->Palette();
    switch (surface->GetBits()) {
    case 8:
        // An empty palette cannot be stored (PLTE needs an entry): such a
        // surface is written as grey, like one without a palette.
        if (palette && palette->GetSize() > 0) {
            const int entries = palette->GetSize();
            Header.colourType = PNG_PALETTE;
            Header.depth = entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
        } else {
            Header.colourType = PNG_GREY;
        }
        break;
    case 16:
    case 24:
    case 32:
        Header.colourType = PNG_RGB;
        break;
    default:
        return false;
    }
    if (Header.width <= 0 || Header.height <= 0)
        return false;
    Header.Encode();
    return true;
}

bool GdcPng::WritePalette(GSurface *surface)
{
    const GdcPalette *palette = surface->Palette();
    if (!palette || palette->GetSize() == 0)
        return true;
    std::uint8_t rgb[256 * 3];
    const int entries = palette->GetSize();
    for (int i = 0; i < entries; ++i) {
        const GdcRGB *entry = (*palette)[i];
        rgb[3 * i] = entry->r;
        rgb[3 * i + 1] = entry->g;
        rgb[3 * i + 2] = entry->b;
    }
    return WriteChunk(PNG_CHUNK_PLTE, rgb, std::uint32_t(entries * 3));
}

bool GdcPng::WriteImageData(Writer &writer, GSurface *surface)
{
    // Rows are gathered into 32 KB blocks, each compressed with a full flush;
    // every IDAT chunk but the last holds exactly 32768 bytes.
    const std::size_t stored = std::size_t(Header.RowBytes(Header.width)) + 1;
    std::unique_ptr<std::uint8_t[]> row = NewBytes(stored);
    if (!row)
        return false;
    writer.stream.next_out = writer.out.get();
    writer.stream.avail_out = DEFLATE_BLOCK;
    std::size_t held = 0;
    for (int y = 0; y < Header.height; ++y) {
        std::memset(row.get(), 0, stored);  // filter type None, padding bits 0
        if (const std::uint8_t *line = (*surface)[y])
            PackRow(Header, surface->GetBits(), line, row.get() + 1);
        for (std::size_t done = 0; done < stored;) {
            const std::size_t take = std::min(stored - done, DEFLATE_BLOCK - held);
            std::memcpy(writer.in.get() + held, row.get() + done, take);
            held += take;
            done += take;
            if (held == DEFLATE_BLOCK) {
                if (!Compress(writer, writer.in.get(), held, Z_FULL_FLUSH))
                    return false;
                held = 0;
            }
        }
    }
    if (held && !Compress(writer, writer.in.get(), held, Z_FULL_FLUSH))
        return false;
    if (!Compress(writer, nullptr, 0, Z_FINISH))
        return false;
    const std::uint32_t left = std::uint32_t(DEFLATE_BLOCK - writer.stream.avail_out);
    return left == 0 || WriteChunk(PNG_CHUNK_IDAT, writer.out.get(), left);
}

bool GdcPng::Compress(Writer &writer, const std::uint8_t *data, std::size_t size, int flush)
{
    z_stream &z = writer.stream;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    do {
        if (z.avail_out == 0) {
            if (!WriteChunk(PNG_CHUNK_IDAT, writer.out.get(), DEFLATE_BLOCK))
                return false;
            z.next_out = writer.out.get();
            z.avail_out = DEFLATE_BLOCK;
        }
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_END || status == Z_BUF_ERROR)  // done, or nothing left to flush
            break;
        if (status != Z_OK) {
            Props.Set("errormsg", std::string("Compressor return an error."));
            return false;
        }
    } while (z.avail_in > 0 || z.avail_out == 0);
    return true;
}

bool GdcPng::WriteText()
{
    for (const auto &[keyword, text] : Text) {
        if (keyword.empty() || keyword.size() > MAX_KEYWORD || keyword.find('\0') != std::string::npos ||
            text.size() > MAX_TEXT_CHUNK - MAX_KEYWORD - 1)
            return false;
        const std::string data = keyword + '\0' + text;
        if (!WriteChunk(PNG_CHUNK_TEXT, data.data(), std::uint32_t(data.size())))
            return false;
    }
    return true;
}

bool GdcPng::WriteChunk(std::uint32_t type, const void *data, std::uint32_t length)
{
    if (!data)
        return false;
    std::uint8_t head[8];
    PngPut32(head, length);
    PngPut32(head + 4, type);
    // The CRC covers the type bytes and the data.
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, static_cast<const Bytef *>(data), length);
    std::uint8_t tail[4];
    PngPut32(tail, std::uint32_t(crc));
    return Write(head, 8) == 8 && Write(data, length) == std::int64_t(length) && Write(tail, 4) == 4;
}

bool GdcPngFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= PNG_SIGNATURE_SIZE && std::memcmp(head, PNG_SIGNATURE, PNG_SIGNATURE_SIZE) == 0;
}

GFilter *GdcPngFactory::NewFilter() { return new (std::nothrow) GdcPng; }
