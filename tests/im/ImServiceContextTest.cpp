// The file transfers and the service calls on their own: a context built
// here (an account, the stand-in's file server and SMS service, a download
// folder, a fixed clock and a sender that records) and no IM manager at all.
#include "HeadlessGraphics.h"
#include "NotificationLog.h"

#include "im/KX_DataController.h"
#include "im/file/FileMessageManager.h"
#include "im/file/FileTransferNotifications.h"
#include "im/service/ImHttpApi.h"
#include "im/service/ImServiceContext.h"

#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/TempHome.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/Digest.h"
#include "base/HttpClient.h"
#include "base/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace service_context_test {

using base::Value;
namespace N = FileTransferNotifications;
namespace P = ServicePaths;
namespace fs = std::filesystem;

// Fixed clock handed to the context through context_->now. The image test expects a sent message's
// date to equal this exact value, so the date has to come from the context and not from the system
// clock.
constexpr int64_t kNow = 1700000123;

// Wires a FileMessageManager to a hand-built ImServiceContext and no IM manager. Every
// account-related callback reads signedIn_, so clearing that one flag withdraws the account, the
// file root and the download folder together.
class StandaloneTransfers : public ::testing::Test {
protected:
    // One call captured by the context's sendUploadedMessage callback, so a test can check which
    // message went to which jid and whether it was marked for a public number.
    struct Sent {
        MessagePtr message;
        std::string jid;
        bool toPublicNumber;
    };

    void SetUp() override {
        // Drains the main queue before anything is built, so work queued by an earlier test cannot
        // post into this test's notification log.
        base::MainQueue::shared()->drain();
        ASSERT_TRUE(service_.start());
        // Installed before the manager exists, so the very first inspection and upload requests
        // already find the file-store routes on service_.
        files_ = std::make_unique<StandInFileStore>(service_, P::kFileRoot);
        files_->install();
        downloads_ = home_.path() + "/Downloads";
        fs::create_directories(downloads_);

        context_ = std::make_shared<ImServiceContext>();
        context_->http = &base::HttpClient::shared();
        context_->settings = &ZarvoUserCacheManager::shareInstance();
        context_->graphics = std::make_shared<HeadlessGraphics>();
        // Returning nullopt once signedIn_ is false is how these tests withdraw the context's
        // side. The manager is then expected to make no further requests.
        context_->account = [this]() -> std::optional<ImServiceContext::Account> {
            if (!signedIn_) return std::nullopt;
            return ImServiceContext::Account{"carol", "K-carol", "2.0.1"};
        };
        context_->fileRoot = [this]() -> std::optional<std::string> {
            if (!signedIn_) return std::nullopt;
            return service_.url(P::kFileRoot);
        };
        // This callback returns a plain string, so "no folder" is an empty string here rather than
        // nullopt.
        context_->downloadFolder = [this] { return signedIn_ ? downloads_ : std::string(); };
        context_->addresses = [this] {
            ImServiceAddresses addresses;
            addresses.smsTokenService = service_.url(P::kSmsTokenService);
            return addresses;
        };
        context_->now = [] { return kNow; };
        // Records the call instead of sending and reports success at once through done. A
        // successful upload therefore ends with exactly one entry in sent_.
        context_->sendUploadedMessage = [this](const MessagePtr& message, const std::string& jid, bool toPublicNumber,
                                               const std::string&, std::function<void(bool)> done) {
            sent_.push_back({message, jid, toPublicNumber});
            if (done) done(true);
        };
        transfers_ = FileMessageManager::create(context_);
        // Created after the manager and limited to file updates and the two send outcomes, so the
        // log holds only what the transfers announce.
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotifyFileManagerUpdate, N::kXmppStreamDidSendMessage, N::kXmppStreamSendMessageFailed});
    }
    void TearDown() override {
        // Pushing an empty block through the file queue waits for the work already queued on it.
        // The code then waits up to 20 seconds for transfers to finish, so no callback outlives
        // the fixture members it captures.
        transfers_->fileQueue()->sync([] {});
        NotificationLog::runUntil([&] { return transfers_->transferCount() == 0; }, 20);
        base::MainQueue::shared()->drain();
        // The log is dropped before the manager, and the service is stopped last, because requests
        // still in flight target it.
        log_.reset();
        transfers_.reset();
        service_.stop();
    }

    // Only the id and type vary between tests: type 1 is used for images and type 5 for downloads.
    static MessagePtr newMessage(const std::string& id, int32_t type) {
        auto message = std::make_shared<Message>();
        message->setMessageId(id);
        message->messageType = type;
        message->chatType = Message::kSingleChat;
        message->to = "dave@localhost";
        return message;
    }
    // The statuses announced for a message, in order.
    std::vector<std::string> statuses(const MessagePtr& message) const {
        std::vector<std::string> out;
        // Matching is on the message pointer itself, and entries without a status key are skipped,
        // so another message's updates never show up here.
        for (const auto& e : log_->named(N::kNotifyFileManagerUpdate)) {
            if (e.message == message && e.object.contains("status")) out.push_back(e.object["status"]);
        }
        return out;
    }
    // GIF bytes of that size (its header and some padding).
    static std::string gifOfSize(uint16_t width, uint16_t height) {
        std::string bytes = "GIF89a";
        // Writes width then height, each as two little-endian bytes after the signature. For
        // example, 640 becomes 0x80 then 0x02.
        for (uint16_t v : {width, height}) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>(v >> 8);
        }
        // The padding only gives the file some body. The dimensions are read from the six header
        // bytes that precede it.
        return bytes + std::string(64, '\x05');
    }

    TempHome home_;
    StandInService service_;
    std::unique_ptr<StandInFileStore> files_;
    std::string downloads_;
    // Atomic because the context callbacks read it from the file queue while the test thread
    // writes it.
    std::atomic<bool> signedIn_{true};
    std::shared_ptr<ImServiceContext> context_;
    std::vector<Sent> sent_;  // main queue
    std::shared_ptr<FileMessageManager> transfers_;
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(StandaloneTransfers, AnImageIsUploadedAsTheContextsAccountAndSentThroughIt) {
    const std::string picture = gifOfSize(640, 480);
    auto message = newMessage("M-image", 1);
    // Passes type 1 with extension "gif" and the recipient jid; the upload and the send both start
    // from this single call.
    transfers_->updateLoadFile(picture, message, 1, "gif", "dave@localhost");
    // The did-send notification comes after inspection, upload and send, so the request counts
    // checked below are final.
    ASSERT_TRUE(log_->waitFor(N::kXmppStreamDidSendMessage, 1, 20));

    // Both requests carry the context's account and reach its file root.
    ASSERT_EQ(service_.requestCount(P::kFileInspectionImg), 1u);
    ASSERT_EQ(service_.requestCount(P::kFileUploadImg), 1u);
    // The inspection request and the upload request must both carry the context's user and key,
    // plus the MD5 hex of the exact picture bytes as key.
    for (const auto& request : {service_.requests(P::kFileInspectionImg)[0], service_.requests(P::kFileUploadImg)[0]}) {
        EXPECT_EQ(request.queryValue("u"), "carol");
        EXPECT_EQ(request.queryValue("k"), "K-carol");
        EXPECT_EQ(request.queryValue("key"), base::Digest::md5Hex(picture));
    }
    // The version travels under different parameter names: "version" on inspection and "v" on
    // upload.
    EXPECT_EQ(service_.requests(P::kFileInspectionImg)[0].queryValue("version"), "2.0.1");
    EXPECT_EQ(service_.requests(P::kFileUploadImg)[0].queryValue("v"), "2.0.1");
    // The stored file is named after the message id plus the extension given to updateLoadFile.
    EXPECT_EQ(service_.requests(P::kFileUploadImg)[0].queryValue("name"), "M-image.gif");

    // The message got the stored file in its body, measured by the context's
    // pictures and dated by its clock, and went out through its sender.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].message, message);
    EXPECT_EQ(sent_[0].jid, "dave@localhost");
    EXPECT_FALSE(sent_[0].toPublicNumber);
    // These dimensions are only known from the HeadlessGraphics in the context reading the header
    // that gifOfSize built.
    EXPECT_NE(message->message.find("width=640 height=480"), std::string::npos) << message->message;
    EXPECT_NE(message->message.find("msgid=M-image"), std::string::npos) << message->message;
    EXPECT_EQ(message->messageDate, kNow);
    EXPECT_EQ(message->messageState, Message::kSent);
    // Only "uploading" is announced as a status; the outcome is reported through the did-send
    // notification instead.
    EXPECT_EQ(statuses(message), std::vector<std::string>{"uploading"});
    EXPECT_EQ(log_->named(N::kXmppStreamDidSendMessage)[0].object, (Value{{"messageId", "M-image"}}));
}

TEST_F(StandaloneTransfers, ADownloadLandsInTheContextsFolder) {
    std::string content(200 * 1024, '\0');
    // Fills 200 KiB with a repeating pattern so any truncated or shifted write differs. For
    // example, byte 9 is (9*31)&0xFF = 279&0xFF = 23.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 31) & 0xFF);
    service_.setResponse("GET", "/dl/report.bin", StandInResponse::bytes(content, "application/octet-stream"));
    auto message = newMessage("M-download", 5);
    transfers_->downLoadRemoteFile(service_.url("/dl/report.bin"), message);
    // Waits for the first status instead of a fixed delay; exactly one status, "success", is then
    // expected.
    ASSERT_TRUE(NotificationLog::runUntil([&] { return !statuses(message).empty(); }, 20));

    EXPECT_EQ(statuses(message), std::vector<std::string>{"success"});
    // The file name is the last path segment of the URL, placed in the folder returned by the
    // context's downloadFolder.
    const std::string target = downloads_ + "/report.bin";
    std::ifstream in(target, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == content);
    // No partial file with the ".part" suffix may be left next to the finished download.
    EXPECT_FALSE(fs::exists(target + ".part"));
}

// The side that made the context can go: what has not asked yet asks nothing,
// and an upload whose reply comes in afterwards fails instead of sending.
TEST_F(StandaloneTransfers, OnceTheContextsSideIsGoneNothingIsAskedOrSent) {
    // The half-second delay on the upload reply leaves time to clear signedIn_ while the request
    // is still in flight.
    StandInResponse slow = StandInResponse::json(R"({"ret": true, "data": "http://files/f/abc/M-late.gif"})");
    slow.delay = 0.5;
    service_.setResponse("POST", P::kFileUploadImg, slow);
    auto late = newMessage("M-late", 1);
    transfers_->updateLoadFile(gifOfSize(5, 5), late, 1, "gif", "dave@localhost");
    // Waits until the upload request has actually arrived, so the flag change below falls between
    // the request and its reply.
    ASSERT_TRUE(service_.waitForRequests(P::kFileUploadImg, 1));
    signedIn_ = false;
    // When the late reply comes there is no account, so the manager reports a send failure and
    // sent_ stays empty.
    ASSERT_TRUE(log_->waitFor(N::kXmppStreamSendMessageFailed, 1, 20));
    EXPECT_EQ(statuses(late), std::vector<std::string>{"failed"});
    EXPECT_EQ(late->messageState, Message::kFailed);

    // Clears earlier requests, so the count at the end of the test covers only what was attempted
    // with no account.
    service_.clearRequests();
    auto never = newMessage("M-never", 1);
    transfers_->updateLoadFile(gifOfSize(6, 6), never, 1, "gif", "dave@localhost");
    transfers_->downLoadRemoteFile(service_.url("/dl/report.bin"), newMessage("M-nodownload", 5));
    // With no account, checkFileKey must answer false without contacting the service.
    EXPECT_FALSE(transfers_->checkFileKey("abc", 10, "gif"));
    // Flushes the file queue and then the main queue, so anything these three calls could have
    // started has run before the counts are checked.
    transfers_->fileQueue()->sync([] {});
    base::MainQueue::shared()->drain();
    EXPECT_EQ(service_.requests().size(), 0u);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(transfers_->transferCount(), 0u);
}

// Same wiring, with the context also installed globally for ImHttpApi. TearDown removes it before
// the base class stops the service, so no later call reaches a stopped service.
class StandaloneServiceCalls : public StandaloneTransfers {
protected:
    void SetUp() override {
        StandaloneTransfers::SetUp();
        ImHttpApi::setContext(context_);
    }
    void TearDown() override {
        ImHttpApi::setContext({});
        StandaloneTransfers::TearDown();
    }
};

TEST_F(StandaloneServiceCalls, UploadsAndSmsCallsUseTheContextHandedIn) {
    // A body starting with the AMR magic. Its MD5 hex is the key that the returned address must
    // carry.
    const std::string amr = "#!AMR\n" + std::string(300, 'a');
    const std::string key = base::Digest::md5Hex(amr);
    const auto address = ImHttpApi::updateLoadVoiceFile(amr, "/tmp/voice.amr");
    ASSERT_TRUE(address);
    // rfind at position 0 is a prefix test: the address must begin with "f/", then the key, then
    // "/".
    EXPECT_EQ(address->rfind("f/" + key + "/", 0), 0u) << *address;
    ASSERT_EQ(service_.requestCount(P::kFileInspectionFile), 1u);
    ASSERT_EQ(service_.requestCount(P::kFileUploadFile), 1u);
    EXPECT_EQ(service_.requests(P::kFileInspectionFile)[0].queryValue("u"), "carol");
    EXPECT_EQ(service_.requests(P::kFileUploadFile)[0].queryValue("k"), "K-carol");
    EXPECT_EQ(service_.requests(P::kFileUploadFile)[0].queryValue("v"), "2.0.1");

    // The reply is set before the call; checkUserToken returns the parsed JSON and sends the token
    // as a form field.
    service_.setResponse("POST", P::kSmsTokenAuth, StandInResponse::json(R"({"status_id":0})"));
    EXPECT_EQ(ImHttpApi::checkUserToken("T-1"), (Value{{"status_id", 0}}));
    ASSERT_EQ(service_.requestCount(P::kSmsTokenAuth), 1u);
    EXPECT_EQ(service_.requests(P::kSmsTokenAuth)[0].formValue("token"), "T-1");

    // Without its account nothing goes out.
    signedIn_ = false;
    service_.clearRequests();
    // Appending "b" changes the body and therefore its key. With no account, both calls return
    // empty and no route is reached.
    EXPECT_FALSE(ImHttpApi::updateLoadVoiceFile(amr + "b", "/tmp/voice2.amr"));
    EXPECT_FALSE(ImHttpApi::updateMyPhoto(gifOfSize(8, 8)));
    EXPECT_EQ(service_.requests().size(), 0u);
}

}  // namespace service_context_test
