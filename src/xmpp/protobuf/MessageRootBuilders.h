#pragma once
#include "xmpp/protobuf/MessageRoot.pb.h"
#include "xmpp/protobuf/ProtobufMessageBuilder.h"

// Builders of the frame body messages.
using GetMessageListRequest_Builder = ProtobufMessageBuilder<GetMessageListRequest>;
using GetMessageListResponse_Builder = ProtobufMessageBuilder<GetMessageListResponse>;
using MessageEntity_Builder = ProtobufMessageBuilder<MessageEntity>;
using GetBuddiesRequest_Builder = ProtobufMessageBuilder<GetBuddiesRequest>;
using GetBuddiesResponse_Builder = ProtobufMessageBuilder<GetBuddiesResponse>;
using SyncBuddiesRequest_Builder = ProtobufMessageBuilder<SyncBuddiesRequest>;
using SyncBuddiesResponse_Builder = ProtobufMessageBuilder<SyncBuddiesResponse>;
using ImBuddyEntity_Builder = ProtobufMessageBuilder<ImBuddyEntity>;
using UploadFileRequest_Builder = ProtobufMessageBuilder<UploadFileRequest>;
using UploadFileResponse_Builder = ProtobufMessageBuilder<UploadFileResponse>;
using LoadFileRequest_Builder = ProtobufMessageBuilder<LoadFileRequest>;
using LoadFileResponse_Builder = ProtobufMessageBuilder<LoadFileResponse>;
using GetVelkoInfoRequest_Builder = ProtobufMessageBuilder<GetVelkoInfoRequest>;
using GetVelkoInfoResponse_Builder = ProtobufMessageBuilder<GetVelkoInfoResponse>;
