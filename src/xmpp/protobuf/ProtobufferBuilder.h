#pragma once
#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Method-call frames: a 12-byte header (magic, total length, header length,
// each 32-bit little-endian), a header message (ProtobufMethodRequest or
// ProtobufMethodResponse) and the body message. Byte buffers are std::string.
class ProtobufferBuilder {
public:
    static constexpr uint32_t kRequestMagic = 0x3ADE6857;
    static constexpr uint32_t kResponseMagic = 0x3ADE6850;
    static constexpr size_t kFrameHeaderLength = 12;

    // One request frame around `body` (nullptr: an empty body). The header
    // carries the method id, the device id, the low 32 bits of the internal
    // version and the defaults of cid, pid, sourceId and sequenceId.
    static std::string buildRequest(const google::protobuf::MessageLite* body, int32_t methodId,
                                    const std::string& deviceId, int64_t internalVersion);
    // A copy of the body of the whole request or response frame at the start
    // of `fullBuffer`, or nothing when the frame is short, unknown or its
    // header message does not parse. For a response frame the header's
    // status code is stored in *errorCode when given.
    static std::optional<std::string> bodyBufferWithFullBuffer(std::string_view fullBuffer,
                                                               int32_t* errorCode = nullptr);
};
