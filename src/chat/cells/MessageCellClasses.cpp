/*
 * Gathers the descriptors of the seventeen message cell classes included above into one list for
 * the chat layer's cell catalogue. Each entry comes from that class's own static classInfo(), so
 * this file needs only each cell's header and one line per class. Nothing here checks the list for
 * a class entered twice.
 */
#include "chat/cells/MessageCellClasses.h"

#include "chat/cells/burn/BurnAfterReadMsgCell.h"
#include "chat/cells/card/CardShareMsgCell.h"
#include "chat/cells/card/KX_ProductInfoCell.h"
#include "chat/cells/card/KX_ProductNoteCell.h"
#include "chat/cells/code/ZarvoSourceCodeCell.h"
#include "chat/cells/file/ZarvoFileCell.h"
#include "chat/cells/image/SingleChatImageCell.h"
#include "chat/cells/notice/AACollectionDescCell.h"
#include "chat/cells/notice/ChatNotifyInfoCell.h"
#include "chat/cells/notice/RedPackDescCell.h"
#include "chat/cells/notice/ShockMsgCell.h"
#include "chat/cells/notice/SingleChatTimestampCell.h"
#include "chat/cells/payment/AACollectionCell.h"
#include "chat/cells/payment/RedPackCell.h"
#include "chat/cells/text/SingleChatCell.h"
#include "chat/cells/video/ZarvoVideoMsgCell.h"
#include "chat/cells/voice/SingleChatVoiceCell.h"

// Builds a fresh vector on every call. The entries are whatever each class's classInfo() returns,
// in the order written below.
std::vector<ClassPtr> MessageCellClasses::all() {
    return {
        SingleChatCell::classInfo(),
        SingleChatImageCell::classInfo(),
        SingleChatVoiceCell::classInfo(),
        ZarvoFileCell::classInfo(),
        SingleChatTimestampCell::classInfo(),
        ShockMsgCell::classInfo(),
        ChatNotifyInfoCell::classInfo(),
        CardShareMsgCell::classInfo(),
        BurnAfterReadMsgCell::classInfo(),
        RedPackDescCell::classInfo(),
        AACollectionDescCell::classInfo(),
        ZarvoSourceCodeCell::classInfo(),
        RedPackCell::classInfo(),
        AACollectionCell::classInfo(),
        KX_ProductInfoCell::classInfo(),
        KX_ProductNoteCell::classInfo(),
        ZarvoVideoMsgCell::classInfo(),
    };
}
