/*
 * Frames protobuf method calls for the wire and unwraps them again. buildRequest serialises the
 * body and describes it in a request header message. It prefixes both with magic, total length and
 * header length as little-endian 32-bit words. bodyBufferWithFullBuffer reads those words back,
 * parses the header of the kind the magic names, and slices out the body whose length that header
 * reports.
 */
#include "xmpp/protobuf/ProtobufferBuilder.h"

#include "xmpp/protobuf/MethodRootBuilders.h"

namespace {

// Least significant byte first, e.g. 0x11223344 is written as bytes 44 33 22 11.
void appendLittleEndian32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Reads from the highest byte down so the byte at offset ends up least significant; four bytes
// must exist from offset on.
uint32_t readLittleEndian32(std::string_view in, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[offset + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

std::string ProtobufferBuilder::buildRequest(const google::protobuf::MessageLite* body, int32_t methodId,
                                             const std::string& deviceId, int64_t internalVersion) {
    // A body built without the completeness check is written as it is.
    std::string bodyBytes = body ? body->SerializePartialAsString() : std::string();

    ProtobufMethodRequest_Builder header;
    header->set_bodylength(static_cast<int32_t>(bodyBytes.size()));
    header->set_did(deviceId);
    header->set_method(methodId);
    // Keeps only the low 32 bits of the version, e.g. 0x100000005 becomes 5.
    header->set_vid(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(internalVersion))));
    // Written with their defaults so that every required field is present.
    header->set_cid(header->cid());
    header->set_sourceid(header->sourceid());
    header->set_sequenceid(header->sequenceid());
    header->set_pid(header->pid());
    std::string headerBytes = header.build()->SerializeAsString();

    std::string frame;
    frame.reserve(20);
    appendLittleEndian32(frame, kRequestMagic);
    // The total counts the 12 fixed bytes too, e.g. a 30-byte header and a 50-byte body give 92.
    appendLittleEndian32(frame, static_cast<uint32_t>(bodyBytes.size()) +
                                    static_cast<uint32_t>(headerBytes.size()) +
                                    static_cast<uint32_t>(kFrameHeaderLength));
    appendLittleEndian32(frame, static_cast<uint32_t>(headerBytes.size()));
    frame += headerBytes;
    frame += bodyBytes;
    return frame;
}

std::optional<std::string> ProtobufferBuilder::bodyBufferWithFullBuffer(std::string_view fullBuffer,
                                                                        int32_t* errorCode) {
    // Fewer than 12 bytes cannot hold the three fixed words.
    if (fullBuffer.size() < kFrameHeaderLength)
        return std::nullopt;
    const uint32_t magic = readLittleEndian32(fullBuffer, 0);
    // Widened to 64 bits so adding the 12 fixed bytes cannot wrap.
    const uint64_t headerLength = readLittleEndian32(fullBuffer, 8);
    const uint64_t headerEnd = kFrameHeaderLength + headerLength;
    // A header running past the buffer yields an empty view here; each branch below then rejects
    // the short buffer.
    const std::string_view headerBytes =
        headerEnd <= fullBuffer.size() ? fullBuffer.substr(kFrameHeaderLength, headerLength) : std::string_view();

    int32_t bodyLength = 0;
    if (magic == kResponseMagic) {
        // A response must carry a non-empty header; a request header of zero length is still
        // handed to the parser.
        if (headerLength == 0 || fullBuffer.size() < headerEnd)
            return std::nullopt;
        auto header = ProtobufMethodResponse_Builder::parseFrom(headerBytes);
        if (!header)
            return std::nullopt;
        if (errorCode)
            *errorCode = header->statuscode();
        bodyLength = header->bodylength();
    } else if (magic == kRequestMagic) {
        if (fullBuffer.size() < headerEnd)
            return std::nullopt;
        auto header = ProtobufMethodRequest_Builder::parseFrom(headerBytes);
        if (!header)
            return std::nullopt;
        bodyLength = header->bodylength();
    } else {
        return std::nullopt;
    }

    // The total-length word is not consulted; only the header's bodyLength bounds the slice, e.g.
    // headerEnd 42 and bodyLength 50 need at least 92 bytes. Any trailing bytes are ignored.
    if (bodyLength < 0 || headerEnd + static_cast<uint64_t>(bodyLength) > fullBuffer.size())
        return std::nullopt;
    return std::string(fullBuffer.substr(headerEnd, static_cast<size_t>(bodyLength)));
}
