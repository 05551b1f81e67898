// An image message end to end: uploaded to the stand-in's file server by
// the manager signed in on prosody, then sent to bob, who receives the image
// mark-up; "kXmppStreamDidSendMessage" comes once the stanza was written.
#include "ImProsodyFixture.h"

#include "im/file/FileMessageManager.h"
#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"

#include "xmpp/facade/XmppEventType.h"

namespace file_prosody_test {

using base::Value;
namespace N = ImNotifications;

class ImFileProsody : public ImProsodyFixture {};

TEST_F(ImFileProsody, AnUploadedImageReachesThePeerAsMarkup) {
    StandInFileStore files(service_, ServicePaths::kFileRoot);
    files.install();
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    ProsodyPeer& b = bob();
    auto transfers = FileMessageManager::create(manager_->serviceContext());
    NotificationLog log({N::kNotifyFileManagerUpdate, N::kXmppStreamDidSendMessage, N::kXmppStreamSendMessageFailed});

    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x40\0\0\0\xf0", 24);
    png += std::string(100, 'p');
    auto message = manager_->createMessageWithMsg("[image]", std::nullopt, b.jid, Message::kSingleChat, 1);
    transfers->updateLoadFile(png, message, 1, "jpg", b.jid);
    ASSERT_TRUE(log.waitFor(N::kXmppStreamDidSendMessage, 1, 20)) << server_->logTail();
    EXPECT_EQ(log.count(N::kXmppStreamSendMessageFailed), 0u);
    EXPECT_EQ(log.sequence({N::kXmppStreamDidSendMessage}).size(), 1u);
    // "uploading" first, the write's confirmation after it.
    const auto order = log.sequence();
    EXPECT_EQ(order.back(), N::kXmppStreamDidSendMessage);
    EXPECT_EQ(log.named(N::kXmppStreamDidSendMessage)[0].object, (Value{{"messageId", message->messageId()}}));

    auto received = b.waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received) << server_->logTail();
    EXPECT_EQ((*received)["msgId"], message->messageId());
    EXPECT_EQ((*received)["msg"], message->message);
    EXPECT_NE(message->message.find("width=320 height=240 ]"), std::string::npos) << message->message;
    ASSERT_TRUE(waitUntil([&] { return row(message->messageId())["MsgState"] == Message::kSent; }));
}

}  // namespace file_prosody_test
