#pragma once
#include <cstdint>

// The type number of a chat message (Message::messageType, the stanza body's
// "msgType"). It decides what the text and the extend information hold (one
// payload class per JSON form in this folder), which cell draws the row and
// which summary the conversation list shows.
enum MessageType : int32_t {
    kMessageTypeText = 1,               // mark-up text; also images sent by this client
    kMessageTypeVoice = 2,              // VoicePayload in the text
    kMessageTypeImage = 3,              // ImageInfoPayload in the text (other clients)
    kMessageTypeFile = 5,               // FilePayload in the text
    kMessageTypeGroupTopic = 6,         // MessageTexts::groupTopic
    kMessageTypeReply = 9,              // group reply thread / public-account cookie setting
    kMessageTypeShake = 10,             // window shake
    kMessageTypeTransferred = 15,       // customer-service chat handed over
    kMessageTypeLocation = 16,          // LocationPayload in the extend information
    kMessageTypeVideo = 32,             // VideoPayload in the extend information
    kMessageTypeCodeSnippet = 64,       // CodeSnippetPayload in the text
    kMessageTypeTimestamp = 101,        // local time row, never sent
    kMessageTypeBurnAfterRead = 128,    // BurnAfterReadPayload in the extend information
    kMessageTypeContactCard = 256,      // ContactCardPayload in the extend information
    kMessageTypeRedPacket = 512,        // RedPacketPayload
    kMessageTypeCollection = 513,       // RedPacketPayload (same shape)
    kMessageTypeRedPacketClaimed = 1024,  // PaymentNoticePayload
    kMessageTypeCollectionPaid = 1025,    // PaymentNoticePayload
    kMessageTypeProductCard = 4096,     // ProductCardPayload
    kMessageTypeShareLocation = 8192,   // ShareLocationPayload
    kMessageTypeRevoked = -1,           // body and extend information unchanged
    kMessageTypeProductNote = -11,      // ProductNotePayload in the text
};
