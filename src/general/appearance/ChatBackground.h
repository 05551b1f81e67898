#pragma once
#include "base/Value.h"

#include <QImage>

#include <string>

// The picture behind a chat's message list. Pictures are JPEG files in the
// resource cache (KX_DataController) named "chatBGImageFor_<jid>" for one
// chat (the peer's bare jid or the room jid) and "chatBGImageFor_Common" for
// the shared picture. The application-scope setting "chatBGImageDic" maps
// each name the background chooser wrote to itself: while it exists, chats
// are in picture mode (their list clear over the picture); without it no
// chat shows a picture. Device-wide, read on every call; any thread.
class ChatBackground {
public:
    static constexpr const char* kChatBGImageDic = "chatBGImageDic";
    static constexpr const char* kFilePrefix = "chatBGImageFor_";
    // The user id of the shared picture.
    static constexpr const char* kCommonUserId = "Common";

    // What a chat screen shows: in picture mode its list is clear and the
    // picture (when not null) lies behind it; otherwise the list keeps its
    // normal background colour.
    struct Lookup {
        bool pictureMode = false;
        QImage picture;
    };

    ChatBackground() = delete;

    // "chatBGImageFor_<userId>"; userId is a jid or "Common".
    static std::string fileName(const std::string& userId);
    static bool isPictureMode();
    // The stored dictionary of names (null when there is none).
    static base::Value storedNames();
    // The picture stored under a name, null when it cannot be read.
    static QImage pictureNamed(const std::string& name);
    // The chat's own picture, else the shared one, else none.
    static Lookup lookup(const std::string& chatJid);
};
