// The live-location bar of the one-to-one chat screen.
#include "chat/single/ImChatVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/JoinShareView.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/ShareLocationPayload.h"
#include "toolkit/alerts/AlertView.h"

// An empty id returns false without asking the IM manager; a null user list and an empty one both
// count as no participants.
bool ImChatVC::shareHasParticipants(const std::string& shareId) const {
    if (shareId.empty()) return false;
    const auto users = im()->getShareLocationUsersByShareLocationId(shareId);
    return users && !users->empty();
}

std::string ImChatVC::starterName() const {
    // With no starter recorded the name is empty, so the collapsed bar shows only its fixed text.
    if (!shareFromId_) return {};
    return PayloadJson::text(im()->getUserInfoByUserId(*shareFromId_), "Name");
}

void ImChatVC::initJoinShareView() {
    // At most one bar per screen: a later begin notification keeps the existing bar, which reads
    // the starter name again only when it rebuilds its collapsed form.
    if (joinShareView_) return;
    QPointer<ImChatVC> self(this);
    // The name callback holds a guarded pointer, so a bar that outlives the screen gets an empty
    // name instead of calling into a destroyed screen.
    joinShareView_ = new JoinShareView(view()->width(), [self] { return self ? self->starterName() : std::string(); },
                                       view());
    joinShareView_->setOnTapped([this] { onJoinShareViewClick(); });
    joinShareView_->setOnCancel([this] { shareLocationCancelBtnHandle(); });
    joinShareView_->setOnJoin([this] { shareLocationJoinBtnHandle(); });
    joinShareView_->show();
    joinShareView_->raise();
}

void ImChatVC::onJoinShareViewClick() {
    if (joinShareView_) joinShareView_->showQuestion();
}

void ImChatVC::shareLocationCancelBtnHandle() {
    if (joinShareView_) joinShareView_->collapse();
}

// Joining reuses the share screen already built; with no running share id an empty id is passed.
void ImChatVC::shareLocationJoinBtnHandle() { openShareScreen(shareId_.value_or(""), true); }

void ImChatVC::openShareScreen(const std::string& shareId, bool reuse) {
    // A new share screen is built when none exists or reuse is refused; the replaced one is first
    // released from this screen's keeping.
    if (!shareScreen_ || !reuse) {
        if (shareScreen_) shareScreen_->setKeeper(nullptr);
        shareScreen_ = ChatCompanions::makeShareLocation(userId_, shareId);
        shareScreenId_ = shareId;
        // Kept while this screen lives, to be shown again.
        shareScreen_->setKeeper(this);
    }
    presentModally(shareScreen_, false);
}

void ImChatVC::onBeginShareLocation(const base::Notification& note) {
    // Only notifications whose object is this chat's peer id are handled.
    if (!note.object.is_string() || note.object.get<std::string>() != userId_) return;
    const std::string shareId = PayloadJson::text(note.userInfo, "shareId");
    shareId_ = shareId;
    shareFromId_ = PayloadJson::text(note.userInfo, "fromId");
    // An empty share id still overwrites shareId_ and the starter, but builds no bar.
    if (!shareId.empty()) initJoinShareView();
}

void ImChatVC::onEndShareLocation(const base::Notification&) {
    // The bar stays while the ended share still lists participants; the share screen and ids are
    // cleared either way.
    if (shareId_ && !shareHasParticipants(*shareId_) && joinShareView_) {
        joinShareView_->deleteLater();
        joinShareView_ = nullptr;
    }
    if (shareScreen_) shareScreen_->setKeeper(nullptr);
    shareScreen_ = nullptr;
    shareScreenId_.clear();
    shareId_.reset();
}

void ImChatVC::onShareInvitationTapped(const MessagePtr& message) {
    const std::string shareId =
        ShareLocationPayload::fromJson(PayloadJson::payloadText(message->message, message->extendInformation)).shareId;
    // A share with no participants, or a payload with no share id, gets only the closed-share
    // alert.
    if (!shareHasParticipants(shareId)) {
        (new toolkit::AlertView(QString::fromUtf8("哎呀呀~~"), QString::fromUtf8("这个位置共享已经关闭啦~"), nullptr,
                                QString::fromUtf8("俺 Know!")))
            ->show();
        return;
    }
    // The screen of the chat's running share is shown again; another share
    // gets a screen of its own.
    const bool same = shareScreen_ && shareScreenId_ == shareId && shareId_ && *shareId_ == shareId;
    openShareScreen(shareId, same);
}
