#pragma once
#include "xmpp/protobuf/MethodRoot.pb.h"
#include "xmpp/protobuf/ProtobufMessageBuilder.h"

// Builders of the frame header messages.
using ProtobufMethodRequest_Builder = ProtobufMessageBuilder<ProtobufMethodRequest>;
using ProtobufMethodResponse_Builder = ProtobufMessageBuilder<ProtobufMethodResponse>;
