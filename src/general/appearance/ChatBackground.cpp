/*
 * Finds the picture behind a chat. Picture mode holds while the app cache has a value under
 * kChatBGImageDic. lookup then loads the chat's own file and falls back to the file of
 * kCommonUserId.
 */
#include "general/appearance/ChatBackground.h"

#include "im/KX_DataController.h"
#include "store/ZarvoUserCacheManager.h"

std::string ChatBackground::fileName(const std::string& userId)
{
    return std::string(kFilePrefix) + userId;
}

base::Value ChatBackground::storedNames()
{
    return ZarvoUserCacheManager::shareInstance().appObjectForKey(kChatBGImageDic);
}

bool ChatBackground::isPictureMode()
{
    return !storedNames().is_null();
}

QImage ChatBackground::pictureNamed(const std::string& name)
{
    return KX_DataController::getInstance().getResourceImage<QImage>(name);
}

ChatBackground::Lookup ChatBackground::lookup(const std::string& chatJid)
{
    Lookup result;
    result.pictureMode = isPictureMode();
    if (!result.pictureMode) {
        return result;
    }
    // An empty jid goes straight to the common picture.
    if (!chatJid.empty()) {
        result.picture = pictureNamed(fileName(chatJid));
    }
    if (result.picture.isNull()) {
        result.picture = pictureNamed(fileName(kCommonUserId));
    }
    return result;
}
