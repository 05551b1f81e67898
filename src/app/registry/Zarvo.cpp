#include "app/registry/Zarvo.h"

#include "app/registry/CellClassDescriptors.h"
#include "app/registry/ZarvoMessageManager.h"
#include "app/seams/EmotionStore.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/MessageTypes.h"

#include <optional>
#include <string>

namespace {

struct Registration {
    int32_t type;
    const char* cellClassName;  // nullptr: only a list text
    const char* showText;       // nullptr: none
    bool plainCell = false;     // a plain table cell, not a message cell
};

// In this order. Type 1's class is a plain table cell, which the registry
// refuses: the screens draw text rows themselves and its text is stored.
constexpr Registration kRegistrations[] = {
    {kMessageTypeText, "SingleChatCell", "[文本]", true},
    {kMessageTypeImage, "SingleChatImageCell", "[图片]"},
    {kMessageTypeVoice, "SingleChatVoiceCell", "[语音]"},
    {kMessageTypeFile, "ZarvoFileCell", "[文件]"},
    {kMessageTypeTimestamp, "SingleChatTimestampCell", "[时间戳]"},
    {kMessageTypeGroupTopic, "GroupTopicCell", "[群公告]"},
    {kMessageTypeLocation, "LocationShareMsgCell", nullptr},
    {kMessageTypeContactCard, "CardShareMsgCell", nullptr},
    {kMessageTypeLocation, nullptr, "[位置分享]"},
    {kMessageTypeShareLocation, "ShareLocationChatCell", "[位置共享]"},
    {kMessageTypeVideo, "ZarvoVideoMsgCell", "[视频]"},
    {kMessageTypeCodeSnippet, "ZarvoSourceCodeCell", "[代码段]"},
    {kMessageTypeBurnAfterRead, "BurnAfterReadMsgCell", "[阅后即焚消息]"},
    {kMessageTypeRedPacket, "RedPackCell", "[红包]"},
    {kMessageTypeRedPacketClaimed, "RedPackDescCell", "[红包]"},
    {kMessageTypeCollection, "AACollectionCell", "[AA收款]"},
    {kMessageTypeCollectionPaid, "AACollectionDescCell", "[AA收款]"},
    {kMessageTypeProductCard, "KX_ProductInfoCell", "[产品信息]"},
    {kMessageTypeRevoked, "SingleChatTimestampCell", "[撤回消息]"},
    {kMessageTypeShake, "ShockMsgCell", "[窗口抖动]"},
};

}  // namespace

Zarvo& Zarvo::shareInstance() {
    static Zarvo instance;
    return instance;
}

void Zarvo::initConfiguration() {
    EmotionStore::shareInstance();
    KX_IMManager::sharedInstance();
    ZarvoMessageManager& registry = ZarvoMessageManager::shareInstance();
    for (const Registration& r : kRegistrations) {
        // Every message cell of the table is known by name from launch on,
        // drawn or not, so no received payload loses its JSON to the
        // storage rule.
        if (r.cellClassName && !r.plainCell) CellClassDescriptors::ensureCellClass(r.cellClassName);
        if (r.cellClassName) registry.registerMsgCellClassName(r.cellClassName, r.type);
        if (r.showText) registry.setMsgShowText(std::string(r.showText), r.type);
    }
}
