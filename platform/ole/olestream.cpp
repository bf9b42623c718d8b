#include "olestream.h"

namespace {

void putLittleEndian(char *out, std::uint32_t value, int bytes)
{
    // Lowest byte first: 300 is 0x012C and is written as 2C 01.
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

std::uint32_t getLittleEndian(const unsigned char *in, int bytes)
{
    std::uint32_t value = 0;
    // Starts at the highest byte: 2C 01 gives 0x01, then 0x012C, which is 300.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

void WriteOleStream(TStream &stream, const TOleStreamImage &content)
{
    char header[12];
    const std::int16_t rect[4] = {content.left, content.top, content.right, content.bottom};
    // Going through the unsigned type keeps the bit pattern of negative edges: -5 is written as
    // 0xFFFB and read back as -5 through the int16_t cast.
    for (int i = 0; i < 4; ++i)
        putLittleEndian(header + 2 * i, std::uint16_t(rect[i]), 2);
    putLittleEndian(header + 8, std::uint32_t(content.image.size()), 4);
    stream.WriteBuffer(header, sizeof header);
    stream.WriteBuffer(content.image.constData(), content.image.size());
}

TOleStreamImage ReadOleStream(TStream &stream)
{
    unsigned char header[12];
    if (stream.Read(header, sizeof header) != sizeof header)
        throw EReadError("The file is not an OLE Stream: it is shorter than its header");
    TOleStreamImage content;
    content.left = std::int16_t(getLittleEndian(header, 2));
    content.top = std::int16_t(getLittleEndian(header + 2, 2));
    content.right = std::int16_t(getLittleEndian(header + 4, 2));
    content.bottom = std::int16_t(getLittleEndian(header + 6, 2));
    auto length = std::int32_t(getLittleEndian(header + 8, 4));
    if (length <= 0)
        return content;
    // The length is outside input: check it against the limit and the file before taking
    // memory for it (a sparse file may well be as long as it claims).
    if (length > OleImageLimit)
        throw EReadError(Format("The file's object image of %d bytes is larger than %d bytes, the most this "
                                "program reads",
                                {int(length), int(OleImageLimit)}));
    if (length > stream.size() - stream.position())
        throw EReadError("The file is not an OLE Stream: its object image is cut short");
    content.image.resize(length);
    stream.ReadBuffer(content.image.data(), length);
    return content;
}
