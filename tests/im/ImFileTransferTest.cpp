// File transfers against the stand-in's file server: the existence test that
// spares a second upload, the requests' parameters, the message bodies an
// upload writes, failures, progress, and downloads that resume, report
// progress and are cancelled without leaving a file under the final name.
#include "ImSignedInFixture.h"

#include "im/KX_DataController.h"
#include "im/file/FileMessageBodies.h"
#include "im/file/FileMessageManager.h"
#include "im/file/FileRequest.h"
#include "im/file/RelativeFileUrl.h"
#include "im/manager/ImNotifications.h"

#include "base/Digest.h"

#include <unistd.h>

namespace file_transfer_test {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace fs = std::filesystem;

class ImFileTransfer : public ImSignedInFixture {
protected:
    void SetUp() override {
        ImSignedInFixture::SetUp();
        // Each test gets a fresh manager built on the signed-in manager's service context, so
        // transfers and their counts never carry over from an earlier test.
        files_manager_ = FileMessageManager::create(manager_->serviceContext());
        // Only these three notifications are recorded; the helpers below filter them by message,
        // so other traffic cannot disturb the counts.
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotifyFileManagerUpdate, N::kXmppStreamDidSendMessage, N::kXmppStreamSendMessageFailed});
    }
    void TearDown() override {
        // Waits for work already queued on the file queue before the log and the manager are
        // released, so no queued block outlives what it posts to.
        if (files_manager_) files_manager_->fileQueue()->sync([] {});
        log_.reset();
        files_manager_.reset();
        ImSignedInFixture::TearDown();
    }

    // The type argument selects the body the upload writes: 1 for an image, 32 for a video, 16 for
    // a location, 128 when burn-after-reading wraps it, and 5 for downloads.
    MessagePtr newMessage(int type, const std::string& text = "[image]", const std::string& to = "bob@localhost") {
        return manager_->createMessageWithMsg(text, std::nullopt, to, Message::kSingleChat, type);
    }
    // The statuses announced for a message, in order.
    std::vector<std::string> statuses(const MessagePtr& message) {
        std::vector<std::string> out;
        // Status updates and progress updates share one notification name; an entry whose object
        // holds "status" is a status, and any other entry is progress.
        for (const auto& e : log_->named(N::kNotifyFileManagerUpdate)) {
            if (e.message == message && e.object.contains("status")) out.push_back(e.object["status"]);
        }
        return out;
    }
    bool waitForStatus(const MessagePtr& message, size_t count = 1) {
        // Polls for up to 20 seconds and returns false on timeout, so callers wrap it in
        // ASSERT_TRUE.
        return waitUntil([&] { return statuses(message).size() >= count; }, 20);
    }
    std::vector<std::string> progress(const MessagePtr& message) {
        std::vector<std::string> out;
        for (const auto& e : log_->named(N::kNotifyFileManagerUpdate)) {
            // Progress values are read from the "propress" key as the manager posts it, as strings
            // such as "0.46".
            if (e.message == message && !e.object.contains("status")) out.push_back(e.object["propress"]);
        }
        return out;
    }
    // Syncing the queue first ensures that every submitted transfer has been registered before the
    // count is polled; otherwise a count of zero could be read too early.
    void drainTransfers() {
        files_manager_->fileQueue()->sync([] {});
        // The result is ignored here; tests that need all transfers finished check transferCount
        // themselves.
        waitUntil([&] { return files_manager_->transferCount() == 0; }, 20);
        settle();
    }

    std::shared_ptr<FileMessageManager> files_manager_;
    std::unique_ptr<NotificationLog> log_;
};

TEST(RelativeFileUrlTest, FormsOfTheAddressTheServerReturns) {
    // The scheme and host are dropped and the path is kept; the last component "x.jpg" becomes
    // "file/x.jpg" for both file and FileName, the original name query follows, and msgid is
    // appended last.
    EXPECT_EQ(RelativeFileUrl::messageForm("http://h/f/v/x.jpg?name=a.jpg", "m"),
              "f/v/x.jpg?file=file/x.jpg&FileName=file/x.jpg&name=a.jpg&msgid=m");
    // The short form stops after FileName: it has no name and no msgid.
    EXPECT_EQ(RelativeFileUrl::shortForm("https://h:8/a/b/n?name=x"), "a/b/n?file=file/n&FileName=file/n");
    // No name: the last component stands in; names are encoded so the mark-up
    // stays one word.
    EXPECT_EQ(RelativeFileUrl::messageForm("http://h/a/n", "m"), "a/n?file=file/n&FileName=file/n&name=n&msgid=m");
    // The "+" of the query is read as a blank and written back as "%20", so "my photo.jpg" becomes
    // "my%20photo.jpg".
    EXPECT_EQ(RelativeFileUrl::messageForm("http://h/a/n?name=my+photo.jpg", "m"),
              "a/n?file=file/n&FileName=file/n&name=my%20photo.jpg&msgid=m");
    // Each of these has no last path component to name the file (no path, an empty string, or only
    // "/" before a query), so an empty optional comes back.
    for (const char* unusable : {"http://h/", "http://h", "", "http://h/?name=x"}) {
        EXPECT_FALSE(RelativeFileUrl::shortForm(unusable)) << unusable;
    }
    // A single slash joins the base and the relative part.
    EXPECT_EQ(RelativeFileUrl::absolute("http://files", "a/n?x"), "http://files/a/n?x");
}

TEST(FileMessageBodiesTest, ThumbnailsAndJsonBodies) {
    struct Case {
        double screen;
        int w, h, tw, th;
    } cases[] = {{375, 640, 480, 125, 93}, {375, 30, 30, 125, 125}, {320, 640, 480, 106, 79}, {375, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileMessageBodies::thumbnailSize(c.screen, c.w, c.h), std::make_pair(c.tw, c.th))
            << c.w << "x" << c.h << " on " << c.screen;
    }
    // Quotes and backslashes in the values stay inside their JSON strings.
    const Value image = Value::parse(FileMessageBodies::burnAfterReadingImage("http://f/a\"b", "a\\b", 3, 4));
    EXPECT_EQ(image, (Value{{"msgType", "3"},
                            {"descStr", "http://f/a\"b"},
                            {"message", "[obj type=\"image\" value=\"a\\b\" width=3 height=4 ]"}}));
    // This checks the exact serialized text as well as its parsed form: the key order is msgType,
    // descStr, message, and msgType is the string "3".
    EXPECT_EQ(FileMessageBodies::burnAfterReadingImage("F", "R", 1, 2),
              R"({"msgType":"3","descStr":"F","message":"[obj type=\"image\" value=\"R\" width=1 height=2 ]"})");
    const Value video = Value::parse(FileMessageBodies::burnAfterReadingVideo("F", R"({"FileUrl":"R"})"));
    // The video wrapper holds msgType as the number 32, while the image wrapper holds it as the
    // string "3".
    EXPECT_EQ(video["msgType"], 32);
    EXPECT_EQ(video["message"], R"({"FileUrl":"R"})");
    // A video record that is not valid JSON gives an empty optional rather than a body.
    EXPECT_FALSE(FileMessageBodies::videoRecord("not json", "R"));
    // The location record keeps the parsed fields of the JSON argument and adds fileUrl; the
    // fallback text does not appear in the result.
    const auto location = FileMessageBodies::locationRecord("fallback text", R"({"name":"Q \"x\" \\ y"})", "R");
    ASSERT_TRUE(location);
    EXPECT_EQ(Value::parse(*location), (Value{{"name", "Q \"x\" \\ y"}, {"fileUrl", "R"}}));
}

TEST_F(ImFileTransfer, TheSameImageTwiceIsUploadedOnce) {
    const std::string photo = pngOfSize(640, 480);
    // The existence test and the upload part are both keyed by the MD5 hex of the raw bytes, so
    // identical bytes map to the same stored file.
    const std::string key = base::Digest::md5Hex(photo);
    auto first = newMessage(1);
    files_manager_->updateLoadFile(photo, first, 1, "jpg", "bob@localhost");
    // Cached under the message id at once, for the row while it uploads.
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(first->messageId()), photo);
    ASSERT_TRUE(waitForStatus(first));
    drainTransfers();

    // The inspection query carries the size in bytes, a name of "file." plus the extension, and
    // the signed-in user's u and k.
    auto inspections = service_.requests(P::kFileInspectionImg);
    ASSERT_EQ(inspections.size(), 1u);
    const auto& asked = inspections[0];
    EXPECT_EQ(asked.queryValue("key"), key);
    EXPECT_EQ(asked.queryValue("size"), std::to_string(photo.size()));
    EXPECT_EQ(asked.queryValue("name"), "file.jpg");
    EXPECT_EQ(asked.queryValue("platform"), "mac");
    EXPECT_EQ(asked.queryValue("u"), "alice");
    EXPECT_EQ(asked.queryValue("k"), "K-alice");
    EXPECT_EQ(asked.queryValue("version"), "1.0.7");
    auto uploads = service_.requests(P::kFileUploadImg);
    ASSERT_EQ(uploads.size(), 1u);
    // The upload is named by the message id plus the extension, not by the "file.jpg" the
    // inspection used.
    EXPECT_EQ(uploads[0].queryValue("name"), first->messageId() + ".jpg");
    EXPECT_EQ(uploads[0].queryValue("p"), "mac");
    EXPECT_EQ(uploads[0].queryValue("v"), "1.0.7");
    // The upload's size is given in whole mebibytes, rounded up, so this small image counts as 1;
    // the case table further down shows the rounding.
    EXPECT_EQ(uploads[0].queryValue("size"), "1");
    ASSERT_TRUE(uploads[0].part("file"));
    EXPECT_EQ(uploads[0].part("file")->fileName, first->messageId() + ".jpg");
    EXPECT_EQ(uploads[0].part("file")->md5, key);

    // The server stores the file under its digest, so the stored path is "f/", then the MD5, then
    // the message-id name.
    const std::string stored = "f/" + key + "/" + first->messageId() + ".jpg";
    const std::string relative = stored + "?file=file/" + first->messageId() + ".jpg&FileName=file/" +
                                 first->messageId() + ".jpg&name=" + first->messageId() + ".jpg&msgid=" +
                                 first->messageId();
    EXPECT_EQ(first->message, "[obj type=\"image\" value=\"" + relative + "\" width=640 height=480 ]");
    // The image under its absolute address and its thumbnail address.
    const std::string absolute = service_.url(P::kFileRoot) + "/" + relative;
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(absolute), photo);
    // The thumbnail key uses the same relative address followed by the thumbnail size, 125x93,
    // which matches the 640x480 thumbnail case above.
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(relative + "&w=125&h=93"), photo);

    // The second photo: the existence test answers, and no POST is made.
    auto second = newMessage(1);
    files_manager_->updateLoadFile(photo, second, 1, "jpg", "bob@localhost");
    ASSERT_TRUE(waitForStatus(second));
    drainTransfers();
    EXPECT_EQ(service_.requestCount(P::kFileInspectionImg), 2u);
    EXPECT_EQ(service_.requestCount(P::kFileUploadImg), 1u);
    // The reused body points at the first message's stored path and file names and carries only
    // its own msgid.
    EXPECT_EQ(second->message, "[obj type=\"image\" value=\"" + stored + "?file=file/" + first->messageId() +
                                   ".jpg&FileName=file/" + first->messageId() + ".jpg&name=" + first->messageId() +
                                   ".jpg&msgid=" + second->messageId() + "\" width=640 height=480 ]");
}

TEST_F(ImFileTransfer, AnImageWhoseStanzaWasNotWrittenIsNotReportedSent) {
    // No XMPP session: the send cannot be written.
    auto message = newMessage(1);
    files_manager_->updateLoadFile(pngOfSize(10, 10), message, 1, "jpg", "bob@localhost");
    ASSERT_TRUE(waitForStatus(message));
    ASSERT_TRUE(log_->waitFor(N::kXmppStreamSendMessageFailed));
    settle();
    // Only "uploading" is announced; the failed write does not add a status, and it only marks the
    // message and its row failed.
    EXPECT_EQ(statuses(message), std::vector<std::string>{"uploading"});
    EXPECT_EQ(log_->count(N::kXmppStreamDidSendMessage), 0u);
    EXPECT_EQ(message->messageState, Message::kFailed);
    EXPECT_EQ(row(message->messageId())["MsgState"], Message::kFailed);
}

TEST_F(ImFileTransfer, FilesOnDiskSniffTheirTypeAndSendSizesInBothUnits) {
    struct Case {
        std::string name;
        std::string content;
        std::string sentName;
        std::string inspectionSize, uploadSize;
    };
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(20, 'j');
    // Inspection sizes are byte counts, and upload sizes are mebibytes rounded up: 0 bytes give
    // "0", 16 bytes give "1", and 1048577 bytes (one MiB plus one) give "2".
    const std::vector<Case> cases = {
        {"clip", jpeg, "clip.jpg", std::to_string(jpeg.size()), "1"},
        {"notes", "plain words here", "notes", "16", "1"},
        {"my clip & more.mp4", "a name with a blank", "my clip & more.mp4", "19", "1"},
        {"empty.mp4", "", "empty.mp4", "0", "0"},
        {"big.mp4", std::string(1048577, 'b'), "big.mp4", "1048577", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared on each pass so that each case sees exactly one inspection and one
        // upload of its own.
        service_.clearRequests();
        const std::string path = writeFile(c.name, c.content);
        // Type 32 takes the video path, which rewrites extendInformation and the text instead of
        // writing an image mark-up.
        auto message = newMessage(32, R"({"ThumbUrl":"t","FileName":"v.mp4","Duration":3})");
        files_manager_->uploadFile(path, message, "bob@localhost", true);
        ASSERT_TRUE(waitForStatus(message));
        drainTransfers();
        auto inspections = service_.requests(P::kFileInspectionFile);
        ASSERT_EQ(inspections.size(), 1u);
        EXPECT_EQ(inspections[0].queryValue("name"), c.sentName);
        EXPECT_EQ(inspections[0].queryValue("size"), c.inspectionSize);
        // File uploads report the platform as "iphone", unlike image inspections, which send
        // "mac".
        EXPECT_EQ(inspections[0].queryValue("p"), "iphone");
        auto uploads = service_.requests(P::kFileUploadFile);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].queryValue("name"), c.sentName);
        EXPECT_EQ(uploads[0].queryValue("size"), c.uploadSize);
        EXPECT_EQ(uploads[0].part("file")->md5, base::Digest::md5Hex(c.content));
        EXPECT_EQ(uploads[0].part("file")->size, static_cast<long long>(c.content.size()));
        // A video: its record gains the file's relative URL, its text the
        // absolute link, and it stays "sending" until the server's receipt.
        Value record = Value::parse(message->extendInformation);
        EXPECT_EQ(record["FileName"], "v.mp4");
        ASSERT_TRUE(record.contains("FileUrl"));
        // The text is a fixed prefix followed by a url mark-up whose value is the file root joined
        // with the record's FileUrl.
        EXPECT_EQ(message->message, "发送了一段视频. [obj type=\"url\" value=\"" + service_.url(P::kFileRoot) + "/" +
                                        record["FileUrl"].get<std::string>() + "\"]");
        EXPECT_EQ(message->messageType, 32);
        EXPECT_EQ(message->messageState, Message::kSending);
        EXPECT_EQ(statuses(message), std::vector<std::string>{"uploading"});
        EXPECT_EQ(KX_DataController::getInstance().getResourceData(message->messageId()), c.content);
    }
}

TEST_F(ImFileTransfer, UnusableRepliesFailTheUpload) {
    struct Case {
        const char* name;
        // Each reply below fails differently: the server refuses, an HTTP 500, a non-object body,
        // null data, or an address with no file component.
        StandInResponse reply;
    } cases[] = {
        {"ret false", StandInResponse::json(R"({"ret":false,"data":"http://h/a/b"})")},
        {"server error", StandInResponse::json(R"({"ret":true,"data":"http://h/a/b"})", 500)},
        {"no JSON object", StandInResponse::json(R"(["x"])")},
        {"data null", StandInResponse::json(R"({"ret":true,"data":null})")},
        {"a path of one slash", StandInResponse::json(R"({"ret":true,"data":"http://h/"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service_.setResponse("POST", P::kFileUploadImg, c.reply);
        auto message = newMessage(1);
        // The case's position in the array, found by pointer difference, is passed as pngOfSize's
        // third argument.
        files_manager_->updateLoadFile(pngOfSize(8, 8, static_cast<size_t>(&c - cases)), message, 1, "png",
                                       "bob@localhost");
        ASSERT_TRUE(waitForStatus(message));
        drainTransfers();
        EXPECT_EQ(statuses(message), std::vector<std::string>{"failed"});
        EXPECT_EQ(message->messageState, Message::kFailed);
        EXPECT_EQ(row(message->messageId())["MsgState"], Message::kFailed);
        // A failed upload is removed from the manager's transfers, as well as being marked failed.
        EXPECT_EQ(files_manager_->transferCount(), 0u);
    }
    // Each of the five failed uploads leads to exactly one send-failed notification.
    EXPECT_EQ(log_->count(N::kXmppStreamSendMessageFailed), 5u);
}

TEST_F(ImFileTransfer, BurnAfterReadingAndLocationBodies) {
    // While this setting is "ON", image and video bodies are wrapped for burn-after-reading and
    // the message type becomes 128.
    settings().setAppObject("ON", "burnAfterReadingStatus");
    auto image = newMessage(128);
    files_manager_->updateLoadFile(pngOfSize(20, 10), image, 128, "jpg", "bob@localhost");
    ASSERT_TRUE(waitForStatus(image));
    // The visible text becomes a fixed notice, and the real mark-up moves into the JSON in
    // extendInformation.
    EXPECT_EQ(image->message, FileMessageBodies::kBurnAfterReadingText);
    Value wrapped = Value::parse(image->extendInformation);
    EXPECT_EQ(wrapped["msgType"], "3");
    const std::string inner = wrapped["message"];
    EXPECT_EQ(inner.rfind("[obj type=\"image\" value=\"f/", 0), 0u) << inner;
    // The value begins at offset 25, which is the length of the prefix `[obj type="image"
    // value="`, and it ends before `" width`; descStr is that relative address made absolute.
    EXPECT_EQ(wrapped["descStr"], service_.url(P::kFileRoot) + "/" + inner.substr(25, inner.find("\" width") - 25));

    auto video = newMessage(32, R"({"FileName":"v.mp4"})");
    files_manager_->uploadFile(writeFile("v.mp4", "video bytes"), video, "bob@localhost", true);
    ASSERT_TRUE(waitForStatus(video));
    // The video keeps type 32 only inside its wrapper; the outer type is switched to 128.
    EXPECT_EQ(video->messageType, 128);
    Value videoWrapper = Value::parse(video->extendInformation);
    EXPECT_EQ(videoWrapper["msgType"], 32);
    EXPECT_TRUE(Value::parse(videoWrapper["message"].get<std::string>()).contains("FileUrl"));
    // The setting is removed before the location case so that its body is not wrapped.
    settings().removeAppObjectForKey("burnAfterReadingStatus");

    auto location = newMessage(16, R"({"name":"The \"Bund\"","adress":"a\\b","latitude":"31.2","longitude":"121.5"})");
    files_manager_->updateLoadFile(pngOfSize(30, 30), location, 16, "jpg", "bob@localhost");
    ASSERT_TRUE(waitForStatus(location));
    Value record = Value::parse(location->extendInformation);
    EXPECT_EQ(record["name"], "The \"Bund\"");
    EXPECT_EQ(record["adress"], "a\\b");
    // The location's fileUrl is built in the message form, so it ends with this message's id.
    EXPECT_TRUE(record["fileUrl"].get<std::string>().find("&msgid=" + location->messageId()) != std::string::npos);
    drainTransfers();
}

TEST_F(ImFileTransfer, ProgressIsAnnouncedWithTwoDecimalsAndEndsAboveOne) {
    // A FileRequest made directly is enough to check formatting: 0.456 is posted as "0.46",
    // rounded to two decimals.
    auto request = std::make_shared<FileRequest>(files_manager_, manager_->serviceContext());
    request->message = newMessage(1);
    request->setProgress(0.456);
    ASSERT_EQ(progress(request->message), std::vector<std::string>{"0.46"});

    auto message = newMessage(32, R"({"FileName":"v.mp4"})");
    // 3 << 20 is 3 MiB, large enough to give several progress steps before completion.
    files_manager_->uploadFile(writeFile("big.bin", std::string(3 << 20, 'z')), message, "bob@localhost", true);
    ASSERT_TRUE(waitForStatus(message));
    const auto steps = progress(message);
    ASSERT_FALSE(steps.empty());
    for (const auto& step : steps) EXPECT_LE(std::stod(step), 1.0) << step;
    // The last step is exactly "1.00", and none of the steps exceeds it.
    EXPECT_EQ(steps.back(), "1.00");
    EXPECT_EQ(statuses(message), std::vector<std::string>{"uploading"});
}

TEST_F(ImFileTransfer, CancellingTheLastReceiverDetachesTheUpload) {
    StandInResponse slow = StandInResponse::json(R"({"ret":true,"data":"http://h/a/n"})");
    // The half-second delay holds the upload open long enough for the receivers to be changed.
    slow.delay = 0.5;
    service_.setResponse("POST", P::kFileUploadImg, slow);
    auto message = newMessage(1);
    files_manager_->updateLoadFile(pngOfSize(5, 5), message, 1, "jpg", "bob@localhost");
    const std::string key = message->messageId() + ".jpg";
    ASSERT_TRUE(waitUntil([&] { return files_manager_->transferForKey(key) != nullptr; }));
    // A second receiver is added to the running transfer; a cancel now removes one receiver at a
    // time.
    files_manager_->transferForKey(key)->appendToJid("carol@localhost");
    files_manager_->cancelUploadFile("", key, "bob@localhost");
    files_manager_->fileQueue()->sync([] {});
    // Carol still waits, so cancelling bob alone leaves the transfer registered.
    EXPECT_TRUE(files_manager_->transferForKey(key));
    files_manager_->cancelUploadFile("", key, "carol@localhost");
    files_manager_->fileQueue()->sync([] {});
    // Removing the last receiver drops the transfer from the manager, but the request already sent
    // is not stopped.
    EXPECT_FALSE(files_manager_->transferForKey(key));
    // The upload runs to its end; nobody hears of it.
    ASSERT_TRUE(service_.waitForRequests(P::kFileUploadImg, 1));
    // This runs the loop for 0.8 s, longer than the 0.5 s delay, so the reply has arrived before
    // the check that no status was posted.
    NotificationLog::runUntil([] { return false; }, 0.8);
    EXPECT_TRUE(statuses(message).empty());
}

class ImFileDownload : public ImFileTransfer {
protected:
    void SetUp() override {
        ImFileTransfer::SetUp();
        content_ = std::string(700 * 1024, '\0');
        // The byte pattern depends on position and does not repeat with a short period, so a range
        // written at the wrong offset fails the comparison with content_.
        for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>((i * 7 + i / 13) & 0xFF);
        source_ = writeFile("served.bin", content_);
        url_ = service_.url("/dl/clip.bin");
        // Downloads land in the manager's download directory under the URL's last component.
        target_ = manager_->downLoadFile() + "clip.bin";
    }
    // The rate limits bytes per second, and closeAfter cuts the connection after that many bytes;
    // the defaults serve the whole file at once.
    void serve(double rate = 0, long long closeAfter = -1) {
        StandInResponse reply = StandInResponse::file(source_);
        reply.bytesPerSecond = rate;
        reply.closeAfter = closeAfter;
        service_.setResponse("GET", "/dl/clip.bin", reply);
    }

    std::string content_, source_, url_, target_;
};

TEST_F(ImFileDownload, ADownloadReportsProgressAndIsCachedUnderItsAddress) {
    serve();
    auto message = newMessage(5);
    files_manager_->downLoadRemoteFile(url_, message);
    ASSERT_TRUE(waitForStatus(message));
    drainTransfers();
    EXPECT_EQ(statuses(message), std::vector<std::string>{"success"});
    EXPECT_EQ(fs::file_size(target_), content_.size());
    EXPECT_TRUE(readFile(target_) == content_);
    // Data is written to "<target>.part" and moved to the final name only when complete, so no
    // part file is left after success.
    EXPECT_FALSE(fs::exists(target_ + ".part"));
    EXPECT_TRUE(KX_DataController::getInstance().getResourceData(url_) == content_);
    ASSERT_FALSE(progress(message).empty());
    EXPECT_EQ(progress(message).back(), "1.00");

    // The file is there: nothing is fetched again.
    service_.clearRequests();
    files_manager_->downLoadRemoteFile(url_, newMessage(5));
    drainTransfers();
    // An existing target short-circuits the request entirely.
    EXPECT_EQ(service_.requestCount("/dl/clip.bin"), 0u);
}

TEST_F(ImFileDownload, AnInterruptedDownloadResumesFromWhatArrived) {
    // The connection closes after 300 KiB of the 700 KiB, so the first attempt ends incomplete.
    serve(0, 300 * 1024);
    auto first = newMessage(5);
    files_manager_->downLoadRemoteFile(url_, first);
    ASSERT_TRUE(waitUntil([&] { return service_.requestCount("/dl/clip.bin") == 1; }));
    drainTransfers();
    // An interrupted download posts no status, and the received bytes stay in the part file.
    EXPECT_TRUE(statuses(first).empty());
    EXPECT_FALSE(fs::exists(target_));
    ASSERT_TRUE(fs::exists(target_ + ".part"));
    EXPECT_EQ(fs::file_size(target_ + ".part"), 300u * 1024);

    serve();
    auto second = newMessage(5);
    files_manager_->downLoadRemoteFile(url_, second);
    ASSERT_TRUE(waitForStatus(second));
    drainTransfers();
    auto asked = service_.requests("/dl/clip.bin");
    ASSERT_EQ(asked.size(), 2u);
    // The resume asks from the part file's size: 300 * 1024 = 307200.
    EXPECT_EQ(asked[1].header("Range"), "bytes=307200-");
    EXPECT_TRUE(readFile(target_) == content_);
    EXPECT_FALSE(fs::exists(target_ + ".part"));
    // Progress counts what was there before.
    ASSERT_FALSE(progress(second).empty());
    // 307200 of 716800 bytes is about 0.4286, so a first step of at least 0.43 shows that the
    // bytes already held are counted.
    EXPECT_GE(std::stod(progress(second).front()), 0.43);
}

TEST_F(ImFileDownload, CancelLeavesNoFileUnderEitherName) {
    // Throttled to 200 KiB per second, the 700 KiB take several seconds, which leaves time to
    // cancel after the first progress.
    serve(200 * 1024);
    auto message = newMessage(5);
    files_manager_->downLoadRemoteFile(url_, message);
    const std::string key = message->messageId() + ".jpg";
    ASSERT_TRUE(waitUntil([&] { return !progress(message).empty(); }));
    // The cancel removes both the part file and any final file, and it posts no status.
    files_manager_->cancelDownLoadRemoteFile(url_, key);
    drainTransfers();
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_FALSE(fs::exists(target_ + ".part"));
    EXPECT_TRUE(statuses(message).empty());
}

TEST_F(ImFileDownload, AddressesThatNameNoFileAreRefused) {
    serve();
    for (const std::string& url : {service_.url("/dl/.."), service_.url("/dl/"), std::string("..")}) {
        SCOPED_TRACE(url);
        // ".." and an empty last component name no file, so downloadTarget gives nothing and no
        // request is made.
        EXPECT_FALSE(files_manager_->downloadTarget(url));
        files_manager_->downLoadRemoteFile(url, newMessage(5));
    }
    drainTransfers();
    EXPECT_EQ(service_.requestCount("/dl/.."), 0u);
    EXPECT_EQ(service_.requestCount("/dl/"), 0u);
    // The last component is used as it stands, with "%20" not decoded.
    EXPECT_EQ(files_manager_->downloadTarget(service_.url("/dl/a%20b.bin")), manager_->downLoadFile() + "a%20b.bin");
}

TEST_F(ImFileDownload, OffsetsBeyondTwoGibibytesStayExact) {
    // Sparse files: 2 GiB and a little, of which only the end is sent.
    const int64_t size = (int64_t(1) << 31) + 4096;
    const std::string tail = "end of a large file";
    {
        // Each stream is a temporary that creates or truncates the file and closes at once;
        // truncate then extends it sparsely without writing data.
        std::ofstream(source_, std::ios::binary | std::ios::trunc);
        ASSERT_EQ(::truncate(source_.c_str(), size - static_cast<int64_t>(tail.size())), 0);
        std::ofstream(source_, std::ios::binary | std::ios::app) << tail;
        std::ofstream(target_ + ".part", std::ios::binary);
        ASSERT_EQ(::truncate((target_ + ".part").c_str(), size - 1000), 0);
    }
    serve();
    auto message = newMessage(5);
    files_manager_->downLoadRemoteFile(url_, message);
    ASSERT_TRUE(waitForStatus(message));
    drainTransfers();
    EXPECT_EQ(statuses(message), std::vector<std::string>{"success"});
    // The Range offset is printed from a 64-bit size, so it must read size - 1000 exactly.
    EXPECT_EQ(service_.requests("/dl/clip.bin")[0].header("Range"), "bytes=" + std::to_string(size - 1000) + "-");
    ASSERT_EQ(static_cast<int64_t>(fs::file_size(target_)), size);
    std::ifstream in(target_, std::ios::binary);
    // Only the final bytes were transferred, so reading the tail checks that they were written at
    // the right offset.
    in.seekg(size - static_cast<int64_t>(tail.size()));
    std::string end(tail.size(), '\0');
    in.read(end.data(), static_cast<std::streamsize>(end.size()));
    EXPECT_EQ(end, tail);
}

}  // namespace file_transfer_test
