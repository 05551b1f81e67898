// Streamed calls: the reply body handed over as it arrives (with ranges and
// dropped connections from the stand-in service), multipart files sent from
// disk and spooled by the service, cancellation and byte progress.
#include "base/Digest.h"
#include "base/HttpClient.h"

#include "service/StandInService.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using base::HttpClient;
using base::HttpRequest;

namespace {

// Mixing i*131 with i/7 keeps the pattern from repeating every 256 bytes, so a misplaced range or
// a lost piece changes the bytes compared.
std::string bytePattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

class HttpClientStreamTest : public ::testing::Test {
protected:
    // The service must be running before replies are set; the source file holds content_ so that
    // file replies serve known bytes.
    void SetUp() override {
        ASSERT_TRUE(service_.start());
        source_ = home_.path() + "/source.bin";
        // The temporary stream closes at the end of the statement, flushing the file before a test
        // reads it.
        std::ofstream(source_, std::ios::binary) << content_;
    }

    // What the stream handlers saw: the body as delivered piece by piece, the status passed with
    // the pieces and the last progress reported.
    struct Collected {
        std::string body;
        long status = 0;
        int64_t lastDone = 0, lastTotal = 0;
    };

    // Streams a GET through client_: each body piece is appended to out and accepted by returning
    // true, progress is copied into out and forwarded to onProgress, and cancel, when given, lets
    // the caller stop the call.
    base::HttpResponse get(const std::string& path, Collected& out, const base::HttpFields& headers = {},
                           const std::atomic<bool>* cancel = nullptr,
                           std::function<void(int64_t)> onProgress = nullptr) {
        HttpRequest request;
        request.url = service_.url(path);
        request.headers = headers;
        HttpClient::StreamHandlers handlers;
        handlers.body = [&out](long status, const char* data, size_t size) {
            out.status = status;
            out.body.append(data, size);
            return true;
        };
        handlers.downloadProgress = [&out, onProgress](int64_t done, int64_t total) {
            out.lastDone = done;
            out.lastTotal = total;
            if (onProgress) onProgress(done);
        };
        handlers.cancel = cancel;
        return client_.stream(request, handlers);
    }

    TempHome home_;
    StandInService service_;
    HttpClient client_;
    // 300 KiB plus 17 bytes is an odd length, so no power-of-two chunk size divides it and the
    // final piece is partial.
    std::string content_ = bytePattern(300 * 1024 + 17);
    std::string source_;
};

TEST_F(HttpClientStreamTest, FileRepliesStreamWholeOrFromAnOffset) {
    service_.setResponse("GET", "/f/x.bin", StandInResponse::file(source_));
    struct Case {
        const char* name;
        std::string range;
        long status;
        size_t from;
    } cases[] = {
        {"whole file", "", 200, 0},
        {"rest from an offset", "bytes=1000-", 206, 1000},
        {"the last byte", "bytes=" + std::to_string(content_.size() - 1) + "-", 206, content_.size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Collected out;
        base::HttpFields headers;
        if (!c.range.empty()) headers.emplace_back("Range", c.range);
        auto response = get("/f/x.bin", out, headers);
        EXPECT_TRUE(response.ok()) << response.error;
        EXPECT_EQ(response.status, c.status);
        // In streaming mode the response keeps no body; every byte went to the handler.
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(out.body.size(), content_.size() - c.from);
        EXPECT_TRUE(out.body == content_.substr(c.from));
        // Progress ends at the number of bytes actually sent, which for a range is less than the
        // file size.
        EXPECT_EQ(out.lastDone, static_cast<int64_t>(content_.size() - c.from));
        if (c.status == 206) {
            // For the offset 1000 on the 307217-byte file this expects "bytes 1000-307216/307217".
            EXPECT_EQ(response.header("Content-Range"), "bytes " + std::to_string(c.from) + "-" +
                                                            std::to_string(content_.size() - 1) + "/" +
                                                            std::to_string(content_.size()));
        }
    }
    Collected beyond;
    // A range starting at the file's size lies past its last byte, so the service answers 416.
    EXPECT_EQ(get("/f/x.bin", beyond, {{"Range", "bytes=" + std::to_string(content_.size()) + "-"}}).status, 416);
}

TEST_F(HttpClientStreamTest, ADroppedConnectionEndsTheCallWithWhatArrived) {
    StandInResponse cut = StandInResponse::file(source_);
    // The reply is cut after 100000 bytes of body.
    cut.closeAfter = 100000;
    service_.setResponse("GET", "/f/cut.bin", cut);
    Collected out;
    auto response = get("/f/cut.bin", out);
    // A cut connection fails with an error text, yet the bytes already handed over stay delivered.
    EXPECT_FALSE(response.ok());
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(out.body.size(), 100000u);
    EXPECT_TRUE(out.body == content_.substr(0, 100000));
}

TEST_F(HttpClientStreamTest, CancelAndARefusingReceiverStopTheCall) {
    StandInResponse slow = StandInResponse::file(source_);
    // Throttled so the transfer is still running when progress passes the cancel threshold.
    slow.bytesPerSecond = 200000;
    service_.setResponse("GET", "/f/slow.bin", slow);
    std::atomic<bool> cancel{false};
    Collected out;
    auto response = get("/f/slow.bin", out, {}, &cancel, [&](int64_t done) {
        // Raising the flag from the progress handler stops the transfer on the client's side.
        if (done > 20000) cancel = true;
    });
    // A cancelled call is marked as such and has received less than the whole file.
    EXPECT_TRUE(response.cancelled);
    EXPECT_LT(out.body.size(), content_.size());

    HttpRequest request;
    request.url = service_.url("/f/slow.bin");
    HttpClient::StreamHandlers refusing;
    // A body handler returning false stops the call, which counts as a failure but not as a
    // cancellation.
    refusing.body = [](long, const char*, size_t) { return false; };
    auto stopped = client_.stream(request, refusing);
    EXPECT_FALSE(stopped.ok());
    EXPECT_FALSE(stopped.cancelled);
}

TEST_F(HttpClientStreamTest, MultipartFilesGoFromDiskAndLargePartsAreSpooled) {
    // 4 KiB past the service's kept-part limit, so the service spools this part to a file instead
    // of keeping its data.
    const std::string big = bytePattern(static_cast<size_t>(RecordedRequest::kKeptPartBytes) + 4096);
    const std::string bigPath = home_.path() + "/big.bin";
    std::ofstream(bigPath, std::ios::binary) << big;
    service_.setResponse("POST", "/up", StandInResponse::json(R"({"ret":true})"));

    HttpRequest request;
    request.method = "POST";
    request.url = service_.url("/up?name=a%20b");
    // The file part is read from bigPath and sent under the given file name; the note part carries
    // inline data only.
    request.parts = {{"file", "", "a b.bin", bigPath, ""}, {"note", "small", "", "", ""}};
    int64_t sent = 0;
    HttpClient::StreamHandlers handlers;
    std::string reply;
    handlers.body = [&](long, const char* data, size_t size) {
        reply.append(data, size);
        return true;
    };
    handlers.uploadProgress = [&](int64_t done, int64_t) { sent = done; };
    auto response = client_.stream(request, handlers);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(reply, R"({"ret":true})");
    // Upload progress exceeds the file alone because the multipart body also holds the note part
    // and the framing.
    EXPECT_GT(sent, static_cast<int64_t>(big.size()));

    auto recorded = service_.requests("/up");
    ASSERT_EQ(recorded.size(), 1u);
    // The query value reaches the service percent-decoded.
    EXPECT_EQ(recorded[0].queryValue("name"), "a b");
    const auto* file = recorded[0].part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, "a b.bin");
    EXPECT_EQ(file->size, static_cast<long long>(big.size()));
    EXPECT_EQ(file->md5, base::Digest::md5Hex(big));
    // A spooled part keeps only its size and MD5 in memory; the spool file's MD5 matching it shows
    // the bytes reached disk intact.
    EXPECT_TRUE(file->data.empty());
    ASSERT_FALSE(file->spoolPath.empty());
    EXPECT_EQ(base::Digest::md5HexOfFile(file->spoolPath), file->md5);
    const auto* note = recorded[0].part("note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->data, "small");
    EXPECT_TRUE(note->spoolPath.empty());
}

}  // namespace
