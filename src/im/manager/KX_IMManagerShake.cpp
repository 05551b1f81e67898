// The window shake: the animation of a received shake, and sending one.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/UUIDTools.h"

namespace {

// The local text of a sent shake, saved in this user's own conversation.
constexpr const char* kShockSentHere = "您发送了一个窗口抖动。";
// The %@ placeholder is filled with the sender's name by ImPayload::format.
constexpr const char* kShockStanza = "%@给您发送了一个窗口抖动。";
constexpr const char* kGroupShockStanza = "%@发送了一个窗口抖动。";
constexpr int32_t kShockType = 10;
// Each step moves the root view over 0.02 seconds; steps 0 to 40 make 41 moves.
constexpr double kStepSeconds = 0.02;
constexpr int32_t kLastStep = 40;

}  // namespace

// Step 5 takes offset index 1, that is (2, -2); each group of four offsets sums to zero, so the
// view returns to the origin where the group began.
void KX_IMManager::shockWindow(int32_t step) {
    static const ImApplication::Point kOffsets[] = {{-2, 2}, {2, -2}, {2, 2}, {-2, -2}};
    const ImApplication::Point offset = kOffsets[step % 4];
    ImApplication::Point origin = application_->rootViewOrigin();
    origin.x += offset.x;
    origin.y += offset.y;
    application_->animateRootViewOrigin(origin, kStepSeconds, guarded([step](KX_IMManager& self) {
        // After the last step the origin is set to (0, 0), not back to where the shake began.
        if (step >= kLastStep) {
            self.application_->setRootViewOrigin({0, 0});
            return;
        }
        // The device vibrates at steps 0, 10, 20 and 30; step 40 returns before this check.
        if (step % 10 == 0) self.application_->vibrate();
        self.shockWindow(step + 1);
    }));
}

// The local message is saved and returned at once; the stanza goes out later through
// sendWhereItMayWait.
MessagePtr KX_IMManager::sendShockToUserId(const std::string& jid) {
    auto message = newOutgoingMessage(kShockSentHere, kShockType);
    message->messageDate = correctedNow();
    saveMsg(*message, jid);
    std::string name = getName();
    // Without a display name, the last user name is used, or an empty name if there is none.
    if (name.empty()) name = getLastUserName().value_or("");
    const std::string text = ImPayload::format(kShockStanza, name);
    const std::string msgId = message->messageId();
    sendWhereItMayWait([text, jid, msgId](KX_IMManager& self) {
        self.xmpp_->sendShockMessage(text, jid, msgId, self.getChatIdByUserId(jid).value_or(""));
    });
    return message;
}

// Unlike the single-chat version, this sets no date and saves nothing here; it only returns the
// message and queues the stanza.
MessagePtr KX_IMManager::sendGroupShockToGroupId(const std::string& groupJid) {
    auto message = newOutgoingMessage(kShockSentHere, kShockType);
    // The nickname hook comes first, and getName is used only when that hook is empty.
    const std::string nick = hooks_.myNickname ? hooks_.myNickname() : getName();
    const std::string text = ImPayload::format(kGroupShockStanza, nick);
    const std::string msgId = message->messageId();
    sendWhereItMayWait([text, groupJid, msgId](KX_IMManager& self) {
        self.xmpp_->sendGroupShockMessage(text, groupJid, msgId, "");
    });
    return message;
}
