// The "+" panel's actions of the one-to-one chat screen and the follow-up
// steps of the screens they open.
#include "chat/single/ImChatVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/product/PushProductViewController.h"
#include "app/web/ZarvoWebView.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/JoinShareView.h"
#include "chat/single/PaymentPageAddress.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/ContactCardPayload.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/service/ImHttpApi.h"
#include "input/bar/IMTextBar.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/screens/NavigationController.h"

#include <QPointer>

namespace {

enum PlusItem : int {
    kLocation = 3,
    kBurnAfterRead = 4,
    kFile = 5,
    kShake = 6,
    kChatTransfer = 7,
    kContactCard = 8,
    kRedPacket = 9,
    kCollection = 10,
    kProduct = 11,
};

// A file list in pick mode sends what is picked to a user.
constexpr int kSendToUser = 1;

}  // namespace

// Does nothing unless the view is loaded and this screen is the topmost chat in the navigation
// stack (see isTopChatScreen). When several chats are stacked, only one of them reacts to a panel
// tap. Item codes that no case handles fall through to default and are ignored.
void ImChatVC::expandItemHandle(int itemType) {
    if (!isViewLoaded() || !isTopChatScreen()) return;
    switch (itemType) {
    case kLocation: {
        // While a location-share screen and its join bar both exist, the join bar's tap handler
        // runs first, before the sheet opens.
        if (shareScreen_ && joinShareView_) onJoinShareViewClick();
        // This screen is the sheet's delegate, so taps come back through
        // actionSheetClickedButtonAtIndex. That method treats index 0 as the share choice and
        // index 1 as the other button.
        auto* sheet = new toolkit::ActionSheet(QString::fromUtf8("位置"), this, QString::fromUtf8("取消"),
                                               QString::fromUtf8("共享位置"), {QString::fromUtf8("我的位置")});
        sheet->show();
        break;
    }
    case kBurnAfterRead: {
        auto& settings = ZarvoUserCacheManager::shareInstance();
        const std::string key = IMTextBar::kBurnAfterReadingStatusKey;
        const bool on = burnModeOn();
        // Toggles the mode by writing the opposite of what burnModeOn reports. burnModeOn counts
        // only the string "ON" as on, so a missing or unknown stored value reads as off and the
        // next tap writes "ON".
        settings.setAppObject(on ? "OFF" : "ON", key);
        break;
    }
    case kFile:
        // Opens the file list in pick mode; whatever is picked is sent to userId_.
        presentModally(ChatCompanions::makeFileList(userId_, true, kSendToUser), true);
        break;
    case kShake:
        // A row is added only when the shake call returns a message; a null result leaves the
        // table unchanged.
        if (const MessagePtr shake = im()->sendShockToUserId(userId_)) showNewRow(shake);
        break;
    case kChatTransfer: {
        // The flag stays set while the reason dialog is up; both the confirm and cancel callbacks
        // clear it.
        inputPopShown_ = true;
        // A guarded pointer, so the dialog and picker callbacks do nothing if this screen is
        // destroyed while they are open.
        QPointer<ImChatVC> self(this);
        ChatCompanions::showTextDialog(
            view(), QString::fromUtf8("请输入会话转移理由"),
            [self](const std::string& reason) {
                if (!self) return;
                self->inputPopShown_ = false;
                // The reason and the action kind are stored before the picker opens.
                // selectContactWithJid reads both when a jid comes back, and uses the kind to
                // choose a transfer over a contact card.
                self->transferReason_ = reason;
                self->plusActionKind_ = kChatTransfer;
                self->presentModally(ChatCompanions::makeUserPicker(
                                         [self](const std::string& jid) {
                                             if (self) self->selectContactWithJid(jid);
                                         },
                                         true),
                                     true);
            },
            [self] {
                if (self) self->inputPopShown_ = false;
            });
        break;
    }
    case kContactCard: {
        // Marks the pending action, so the jid returned by the picker is sent as a contact card
        // rather than used for a transfer.
        plusActionKind_ = kContactCard;
        QPointer<ImChatVC> self(this);
        presentModally(ChatCompanions::makeUserPicker(
                           [self](const std::string& jid) {
                               if (self) self->selectContactWithJid(jid);
                           },
                           true),
                       true);
        break;
    }
    case kRedPacket:
    case kCollection: {
        const auto base = itemType == kRedPacket ? im()->redPackageUrlHost() : im()->aaCollectionUrlHost();
        // A missing or empty host makes the item do nothing.
        if (!base || base->empty()) break;
        // The query is built from the last user name (empty if none), a signature of that name
        // with the app's suffix, the peer id and the remote login key.
        const std::string user = im()->getLastUserName().value_or("");
        const std::string credentials = PaymentPageAddress::credentialQuery(
            user, PaymentPageAddress::signature(user, AppSettings::pageSignatureSuffix()), userId_,
            im()->myRemotelogginKey());
        auto* browser = new ZarvoWebView;
        browser->setUrl(PaymentPageAddress::forNewPayment(*base, credentials));
        browser->setFromRegPackage(true);
        // The page is pushed only when there is a navigation controller.
        if (auto* nav = navigationController()) nav->pushViewController(browser, true);
        break;
    }
    case kProduct: {
        auto* picker = new PushProductViewController;
        picker->setDelegate(this);
        if (auto* nav = navigationController()) nav->pushViewController(picker, true);
        break;
    }
    default:
        break;
    }
}

void ImChatVC::actionSheetClickedButtonAtIndex(toolkit::ActionSheet& actionSheet, int buttonIndex) {
    // Cancel does nothing.
    if (buttonIndex == actionSheet.cancelButtonIndex()) return;
    if (buttonIndex == 1) {
        // The picker in send mode, presented from the navigation controller;
        // its place comes back through this screen's sendMessage.
        toolkit::ViewController* picker = ChatCompanions::makeLocationSender(this);
        if (auto* nav = navigationController()) nav->presentViewController(picker, true);
        else presentModally(picker, false);
    } else if (buttonIndex == 0) {
        // One share screen per chat screen, kept and shown again.
        openShareScreen(shareId_.value_or(""), true);
    }
}

void ImChatVC::selectContactWithJid(const std::string& jid) {
    if (plusActionKind_ == kChatTransfer) {
        // Transfers the chat with userId_ from this account's jid to the picked jid, with the
        // stored reason and a fresh id. A kind other than transfer or card does nothing.
        im()->chatTransferFrom(im()->getLastJid(), jid, userId_, transferReason_, "0", ImHttpApi::UUID());
    } else if (plusActionKind_ == kContactCard) {
        // The card is built from the picked user's stored info. Its JSON carries only UserId,
        // while the message text is made from the Name and DescInfo fields.
        const base::Value info = im()->getUserInfoByUserId(jid);
        ContactCardPayload card;
        card.userId = PayloadJson::text(info, "UserId");
        sendMessage(ContactCardPayload::text(PayloadJson::text(info, "Name"), PayloadJson::text(info, "DescInfo")),
                    card.toJson(), kMessageTypeContactCard);
    }
}
