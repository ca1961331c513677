#include "inspector/streams/GMpegAudioHeader.h"


namespace
{

enum MpegVersion
{
    MPEG_25 = 0,
    MPEG_RESERVED = 1,
    MPEG_2 = 2,
    MPEG_1 = 3
};

// kbit/s by bit-rate index 1..14; columns: MPEG-1 layer I, II, III, then
// MPEG-2/2.5 layer I and layers II/III (ISO/IEC 11172-3 and 13818-3).
constexpr int kBitRates[15][5] = {
    {0, 0, 0, 0, 0},           {32, 32, 32, 32, 8},       {64, 48, 40, 48, 16},
    {96, 56, 48, 56, 24},      {128, 64, 56, 64, 32},     {160, 80, 64, 80, 40},
    {192, 96, 80, 96, 48},     {224, 112, 96, 112, 56},   {256, 128, 112, 128, 64},
    {288, 160, 128, 144, 80},  {320, 192, 160, 160, 96},  {352, 224, 192, 176, 112},
    {384, 256, 224, 192, 128}, {416, 320, 256, 224, 144}, {448, 384, 320, 256, 160},
};

// Hz by sample-rate index 0..2; columns: MPEG-1, MPEG-2, MPEG-2.5.
constexpr int kSampleRates[3][3] = {
    {44100, 22050, 11025},
    {48000, 24000, 12000},
    {32000, 16000, 8000},
};

constexpr int BitRateColumn(int version, int layer)
{
    if (version == MPEG_1)
        return layer - 1;
    return layer == 1 ? 3 : 4;
}

constexpr int SampleRateColumn(int version)
{
    switch (version)
    {
    case MPEG_1:
        return 0;
    case MPEG_2:
        return 1;
    default:
        return 2;
    }
}

// The rates and samples of the sync bytes FF, b1, b2, with b1's sync bits and
// the emphasis already checked, all 0 when a field holds a reserved value.
// FrameLength is left to FrameLengthOf.
constexpr GMpegAudioHeader Decode(int b1, int b2)
{
    const int version = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    const int bitRateIndex = b2 >> 4;
    const int sampleRateIndex = (b2 >> 2) & 3;
    if (version == MPEG_RESERVED || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        sampleRateIndex == 3)
        return {};
    const int layer = 4 - layerBits;
    GMpegAudioHeader header;
    header.BitRate = kBitRates[bitRateIndex][BitRateColumn(version, layer)];
    header.SampleRate = kSampleRates[sampleRateIndex][SampleRateColumn(version)];
    // Layer III of the low sample rates holds half the samples of MPEG-1.
    header.Samples = layer == 1 ? 384 : layer == 3 && version != MPEG_1 ? 576 : 1152;
    return header;
}

// A CRC after the header (b1 bit 0 clear) lies inside the frame, whose
// length is the same either way; 0 for a reserved value.
constexpr int FrameLengthOf(int b1, int b2)
{
    const GMpegAudioHeader header = Decode(b1, b2);
    const int bitRate = header.BitRate, sampleRate = header.SampleRate;
    const int padding = (b2 >> 1) & 1;
    switch (header.Samples)
    {
    case 384:
        return (12000 * bitRate / sampleRate + padding) * 4;
    case 576:
        return 72000 * bitRate / sampleRate + padding;
    case 1152:
        return 144000 * bitRate / sampleRate + padding;
    default:
        return 0;
    }
}

}  // namespace

constinit const std::array<GMpegAudioHeader, GMpegAudioHeader::KEYS> GMpegAudioHeader::HEADERS = [] {
    std::array<GMpegAudioHeader, KEYS> headers{};
    for (int b1 = 0; b1 < 0x20; b1 += 2)
        for (int b2 = 0; b2 < 0x100; b2 += 2)
        {
            const std::uint8_t bytes[4] = {0xFF, std::uint8_t(b1), std::uint8_t(b2), 0};
            GMpegAudioHeader &header = headers[Key(bytes)];
            header = Decode(b1, b2);
            header.FrameLength = FrameLengthOf(b1, b2);
        }
    return headers;
}();

std::optional<GMpegAudioHeader> GMpegAudioHeader::Parse(const std::uint8_t *bytes)
{
    if (!FrameLengthAt(bytes))
        return std::nullopt;
    return HEADERS[Key(bytes)];
}
