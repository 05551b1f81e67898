/*
 * Runs HttpClient against a loopback httplib server and checks success by status, the bodies and
 * headers that reach the server, timeouts and refused connections, what failure logs show,
 * cookies, body size limits, downloads to a file, completion on a queue, connection reuse and the
 * percent-encoding helpers. The fixture's routes record each request into last_ under mutex_, so a
 * test makes a call and then reads last() to see what arrived. The /slow route waits on releaseCv_
 * until TearDown sets released_, and TearDown drops the client's kept connections before stopping
 * the server.
 */
#include "base/HttpClient.h"

#include "base/SerialQueue.h"
#include "LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using base::HttpClient;
using base::HttpFields;
using base::HttpPart;
using base::HttpRequest;
using base::HttpResponse;
using base::Value;

namespace {

// Reads the whole file as bytes; a missing file reads as an empty string.
std::string downloadedFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Deterministic bytes for bodies whose exact content is compared after transfer.
std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

// What the server last received.
struct Received {
    // Each header value is empty when the request lacked that header.
    std::string method, path, body, contentType, cookie, custom;
    // params holds fields parsed from a urlencoded body, and files holds multipart parts by name,
    // including parts with no file name.
    httplib::Params params;
    httplib::MultipartFormDataMap files;
    // The client's port as the server sees it; the same port across calls means one connection was
    // reused.
    int remotePort = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = http_.server();
        // Copies under mutex_ because handlers run on server threads while the test reads last().
        auto record = [this](const httplib::Request& req) {
            std::lock_guard<std::mutex> lock(mutex_);
            last_.method = req.method;
            last_.path = req.path;
            last_.body = req.body;
            last_.contentType = req.get_header_value("Content-Type");
            last_.cookie = req.get_header_value("Cookie");
            last_.custom = req.get_header_value("X-Custom");
            last_.params = req.params;
            last_.files = req.files;
            last_.remotePort = req.remote_port;
        };
        s.Get(R"(/status/(\d+))", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The status comes from the path, so /status/404 replies 404 with the body "status
            // 404".
            res.status = std::stoi(req.matches[1]);
            res.set_header("X-Reply", "yes");
            // A 204 reply must have no body, so none is set for it.
            if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        s.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(req.body, "application/octet-stream");
        });
        s.Put("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(req.body, "application/octet-stream");
        });
        s.Get("/login", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("welcome", "text/plain");
        });
        // Sets a cookie named after the path with value v and echoes the Cookie header the client
        // sent, showing what the jar carried.
        s.Get(R"(/set/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", std::string(req.matches[1]) + "=v; Path=/");
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Waits up to 20 seconds unless released; TearDown releases it so stopping the server
            // does not wait that long.
            releaseCv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        s.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            // Sent with a declared length of 3 MiB plus 17 bytes.
            res.set_content(fileBody_, "application/octet-stream");
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Far more than any test reads; stops when the client goes away.
            res.set_content_provider(
                size_t(1) << 30, "application/octet-stream",
                [](size_t, size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'x');
                    // Sleeping 2 ms per 64 KiB chunk keeps the rate bounded, so a cancel or a size
                    // limit takes effect early.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // No length announced: 256 KiB in four chunks.
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'c');
                // offset counts the bytes already written, so after four 64 KiB chunks (256 KiB)
                // the stream ends.
                if (offset >= 4 * chunk.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(chunk.data(), chunk.size());
            });
        });
        s.set_keep_alive_timeout(5);  // connection reuse is under test
        ASSERT_TRUE(http_.start());
    }

    void TearDown() override {
        client_.resetConnections();  // lets the server's kept-alive workers end
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        // Wakes any /slow handler still waiting so the server's stop is not held up.
        releaseCv_.notify_all();
        http_.stop();
    }

    // Returns a copy taken under the lock, so the test compares a stable snapshot.
    Received last() {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

    TempHome home_;
    LoopbackHttpServer http_;
    HttpClient client_;
    std::mutex mutex_;
    std::condition_variable releaseCv_;
    bool released_ = false;
    Received last_;
    // Lies between the 1 MiB and 4 MiB limits used by the body-limit test.
    const std::string fileBody_ = pattern(3 * 1024 * 1024 + 17);
};

TEST_F(HttpClientTest, StatusDecidesSuccess) {
    struct Case {
        int status;
        bool ok;
    };
    // 200 and 204 succeed while 302, 404 and 500 fail, yet the error text stays empty since the
    // exchange itself worked.
    for (const Case c : {Case{200, true}, Case{204, true}, Case{404, false}, Case{500, false},
                         Case{302, false}}) {
        SCOPED_TRACE(c.status);
        HttpResponse r = client_.get(http_.url("/status/" + std::to_string(c.status)), 10);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_TRUE(r.error.empty()) << r.error;
        // Header lookup ignores case, and a missing header reads as empty.
        EXPECT_EQ(r.header("x-reply"), "yes");
        EXPECT_EQ(r.header("X-Missing"), "");
        if (c.status != 204 && c.status != 302) EXPECT_EQ(r.body, "status " + std::to_string(c.status));
    }
}

TEST_F(HttpClientTest, RequestHeadersAndMethodsReachTheServer) {
    HttpRequest request;
    // A lowercase method reaches the server in upper case.
    request.method = "put";
    request.url = http_.url("/echo");
    request.body = "payload";
    request.headers = {{"X-Custom", "value 1"}, {"Content-Type", "text/plain"}};
    HttpResponse r = client_.send(request);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(last().method, "PUT");
    EXPECT_EQ(last().custom, "value 1");
    EXPECT_EQ(r.body, "payload");

    // A header value with a line break would smuggle another header.
    request.headers = {{"X-Custom", "a\r\nX-Evil: 1"}};
    r = client_.send(request);
    // The request is refused before it reaches the server, so the status stays 0.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, FormJsonAndRawBodiesArriveIntact) {
    // The values hold a space, &, =, + and %, non-ASCII bytes and an empty value, all of which
    // form encoding must carry.
    const HttpFields fields = {{"user", "a b&c=d"}, {"text", "\xE4\xBD\xA0+%"}, {"empty", ""}};
    HttpResponse r = client_.postForm(http_.url("/echo"), fields, 10);
    ASSERT_TRUE(r.ok()) << r.error;
    Received got = last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    // The body is exactly what encodeForm produces, and the server's parse gives back every
    // original value.
    EXPECT_EQ(got.body, HttpClient::encodeForm(fields));
    for (const auto& [key, value] : fields) {
        auto it = got.params.find(key);
        ASSERT_NE(it, got.params.end()) << key;
        EXPECT_EQ(it->second, value);
    }

    Value json = {{"id", 7}, {"name", "\xE5\x90\x8D"}, {"flags", {true, false}}, {"none", nullptr}};
    r = client_.postJson(http_.url("/echo"), json, 10);
    ASSERT_TRUE(r.ok()) << r.error;
    got = last();
    EXPECT_EQ(got.contentType, "application/json");
    // Parsed values are compared, so key order and spacing in the sent JSON do not matter.
    EXPECT_EQ(Value::parse(got.body), json);

    // NUL, 0xFF and CR LF bytes show that the raw body is not treated as text.
    const std::string bytes("\x00\x01\xFF\r\n\x00end", 8);
    r = client_.postBytes(http_.url("/echo"), bytes, "application/x-test", 10);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(last().body, bytes);
    EXPECT_EQ(last().contentType, "application/x-test");
    EXPECT_EQ(r.body, bytes);
}

TEST_F(HttpClientTest, SlowServerTimesOut) {
    // A timeout of 1 second against a handler that waits up to 20 seconds.
    HttpResponse r = client_.get(http_.url("/slow"), 1);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, RefusedConnectionIsAnError) {
    std::string url;
    {
        // The server starts and stops within this scope, leaving the URL of a port that no longer
        // listens.
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.start());
        url = gone.url("/");
    }
    HttpResponse r = client_.get(url, 10);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    // A refused connection is not reported as a timeout.
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, FailureLogShowsOnlyTheOrigin) {
    std::string url;
    {
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.start());
        // The URL carries path and query-like text that must not reach the log.
        url = gone.url("/fs/a.png&uid=me@x&u=me&k=SECRET-KEY?token=T0K3N");
    }
    basetest::LogCapture log;
    EXPECT_FALSE(client_.get("http://user:pw@" + url.substr(7), 10).ok());
    const auto lines = log.texts();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("SECRET-KEY"), std::string::npos) << line;
        EXPECT_EQ(line.find("T0K3N"), std::string::npos) << line;
        EXPECT_EQ(line.find("pw@"), std::string::npos) << line;
        EXPECT_EQ(line.find("/fs"), std::string::npos) << line;
        // Each line still names the scheme, host and port, so a failure can be traced to its
        // server.
        EXPECT_NE(line.find("http://127.0.0.1:"), std::string::npos) << line;
    }
}

TEST_F(HttpClientTest, ProxyFromTheEnvironmentIsIgnored) {
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    // Both spellings of the proxy variable point elsewhere; success shows the call went straight
    // to the server.
    HttpResponse r = client_.get(http_.url("/status/200"), 10);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_TRUE(r.ok()) << r.error;
}

TEST_F(HttpClientTest, CookiesRoundTrip) {
    ASSERT_TRUE(client_.get(http_.url("/login"), 10).ok());
    // The jar is looked up by host and cookie name.
    EXPECT_EQ(client_.cookie("127.0.0.1", "session"), "abc123");
    ASSERT_TRUE(client_.get(http_.url("/status/200"), 10).ok());
    EXPECT_EQ(last().cookie, "session=abc123");

    // A cookie set by hand goes out too, and one made by another call is seen
    // by every call (one jar).
    client_.setCookie("127.0.0.1", "lang", "zh");
    HttpRequest request;
    request.url = http_.url("/status/200");
    std::promise<HttpResponse> done;
    auto queue = base::SerialQueue::create("cookie-test");
    // sendAsync completes on queue; the promise lets the test thread wait for that.
    client_.sendAsync(request, queue, [&](const HttpResponse& r) { done.set_value(r); });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(future.get().ok());
    Received got = last();
    EXPECT_NE(got.cookie.find("session=abc123"), std::string::npos) << got.cookie;
    EXPECT_NE(got.cookie.find("lang=zh"), std::string::npos) << got.cookie;

    // A value that would add another jar line is refused.
    client_.setCookie("127.0.0.1", "evil", "x\n127.0.0.1\tFALSE\t/\tFALSE\t0\tinjected\t1");
    // Neither the refused cookie nor the name hidden in its value can be read afterwards.
    EXPECT_EQ(client_.cookie("127.0.0.1", "evil"), "");
    EXPECT_EQ(client_.cookie("127.0.0.1", "injected"), "");

    // clearCookies empties the jar, so the next call sends no Cookie header.
    client_.clearCookies();
    EXPECT_EQ(client_.cookie("127.0.0.1", "session"), "");
    ASSERT_TRUE(client_.get(http_.url("/status/200"), 10).ok());
    EXPECT_EQ(last().cookie, "");

    // Each client has its own jar.
    HttpClient other;
    client_.setCookie("127.0.0.1", "mine", "1");
    // A cookie set on client_ is not visible through the other client.
    EXPECT_EQ(other.cookie("127.0.0.1", "mine"), "");
}

TEST_F(HttpClientTest, ACookieIsDeletedByName) {
    client_.setCookie(".zarvo.test", "_u", "alice");
    client_.setCookie(".zarvo.test", "_k", "K-1");
    // Only the named cookie on that domain goes; the other stays.
    client_.deleteCookie(".zarvo.test", "_u");
    EXPECT_EQ(client_.cookie(".zarvo.test", "_u"), "");
    EXPECT_EQ(client_.cookie(".zarvo.test", "_k"), "K-1");
    client_.deleteCookie(".zarvo.test", "_absent");  // nothing to delete
    EXPECT_EQ(client_.cookie(".zarvo.test", "_k"), "K-1");
}

TEST_F(HttpClientTest, AReplyPastTheBodyLimitIsRefused) {
    struct Case {
        const char* name;
        const char* path;
        size_t limit;
        bool taken;
    };
    // Limit 0 means no limit. The 3 MiB file passes 4 MiB and fails 1 MiB; the four 64 KiB chunks
    // total 256 KiB, which passes a 256 KiB limit, so the limit is inclusive, and fails at 200
    // KiB.
    const Case cases[] = {
        {"announced length within the limit", "/file", 4 * 1024 * 1024, true},
        {"announced length past the limit", "/file", 1024 * 1024, false},
        {"an endless reply", "/endless", 1024 * 1024, false},
        {"chunks within the limit", "/chunked", 256 * 1024, true},
        {"chunks past the limit", "/chunked", 200 * 1024, false},
        {"no limit", "/chunked", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = http_.url(c.path);
        request.timeout = 30;
        request.maxBodyBytes = c.limit;
        const HttpResponse reply = client_.send(request);
        EXPECT_EQ(reply.ok(), c.taken) << reply.error;
        if (!c.taken) {
            // A refused reply reports "reply too large" and keeps none of the body.
            EXPECT_EQ(reply.error, "reply too large");
            EXPECT_TRUE(reply.body.empty());
        }
    }
}

TEST_F(HttpClientTest, ConcurrentCallsShareOneJar) {
    // Four threads making five calls each set 20 distinct cookies through one client at once.
    constexpr int kThreads = 4, kCalls = 5;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                std::string name = "c" + std::to_string(t) + "x" + std::to_string(i);
                if (!client_.get(http_.url("/set/" + name), 10).ok()) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Every cookie set concurrently must be in the jar afterwards with value v.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(client_.cookie("127.0.0.1", "c" + std::to_string(t) + "x" + std::to_string(i)), "v");
    // The next call carries every one of them.
    HttpResponse r = client_.get(http_.url("/set/last"), 10);
    ASSERT_TRUE(r.ok()) << r.error;
    // /set echoes the Cookie header it received, so finding the first and the last names shows the
    // whole set went out.
    EXPECT_NE(r.body.find("c3x4=v"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("c0x0=v"), std::string::npos) << r.body;
}

TEST_F(HttpClientTest, MultipartUploadSendsFieldsAndFiles) {
    const std::string onDisk = pattern(300 * 1024);
    const std::string diskPath = home_.path() + "/voice.amr";
    std::ofstream(diskPath, std::ios::binary) << onDisk;
    // HttpPart fields as used here: name, inline data, file name, disk path and content type; the
    // disk part without a file name is expected under the path's base name.
    const std::vector<HttpPart> parts = {
        {"user", "alice", "", "", ""},
        {"photo", std::string("\x89PNG\0\1", 6), "a.png", "", "image/png"},
        {"voice", "", "", diskPath, "audio/amr"},
    };
    std::vector<std::pair<int64_t, int64_t>> progress;
    HttpResponse r = client_.upload(http_.url("/echo"), parts,
                                    [&](int64_t done, int64_t total) { progress.emplace_back(done, total); },
                                    30);
    ASSERT_TRUE(r.ok()) << r.error;
    Received got = last();
    EXPECT_EQ(got.contentType.rfind("multipart/form-data", 0), 0u) << got.contentType;
    ASSERT_EQ(got.files.count("user"), 1u);
    EXPECT_EQ(got.files.find("user")->second.content, "alice");
    EXPECT_EQ(got.files.find("user")->second.filename, "");
    ASSERT_EQ(got.files.count("photo"), 1u);
    // Data containing a NUL byte arrives whole.
    EXPECT_EQ(got.files.find("photo")->second.content, std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(got.files.find("photo")->second.filename, "a.png");
    EXPECT_EQ(got.files.find("photo")->second.content_type, "image/png");
    ASSERT_EQ(got.files.count("voice"), 1u);
    EXPECT_EQ(got.files.find("voice")->second.content, onDisk);
    EXPECT_EQ(got.files.find("voice")->second.filename, "voice.amr");
    EXPECT_EQ(got.files.find("voice")->second.content_type, "audio/amr");

    ASSERT_FALSE(progress.empty());
    // The total covers the whole multipart body, so it exceeds the size of the disk file.
    EXPECT_GT(progress.back().second, int64_t(onDisk.size()));
    EXPECT_EQ(progress.back().first, progress.back().second);
    // Progress never goes backwards and ends with done equal to total.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
}

TEST_F(HttpClientTest, UploadOfAMissingFileFailsBeforeSending) {
    HttpResponse r = client_.upload(http_.url("/echo"),
                                    {{"voice", "", "", home_.path() + "/nothing.amr", ""}}, nullptr, 10);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    // last_.method is still empty, so no request reached the server.
    EXPECT_EQ(last().method, "");
}

TEST_F(HttpClientTest, DownloadStreamsToTheFile) {
    const std::string path = home_.path() + "/download.bin";
    std::vector<std::pair<int64_t, int64_t>> progress;
    HttpResponse r = client_.download(http_.url("/file"), path,
                                      [&](int64_t done, int64_t total) { progress.emplace_back(done, total); });
    ASSERT_TRUE(r.ok()) << r.error;
    // The body goes to the file, not into the response.
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(downloadedFile(path), fileBody_);
    // The body is written to path + ".part" while in flight; nothing of it may remain after
    // success.
    EXPECT_FALSE(fs::exists(path + ".part"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(int64_t(fileBody_.size()), int64_t(fileBody_.size())));
}

TEST_F(HttpClientTest, FailedDownloadKeepsTheOldFile) {
    const std::string path = home_.path() + "/download.bin";
    // Seeds the target with content that a failed download must leave as it is.
    std::ofstream(path) << "old";
    HttpResponse r = client_.download(http_.url("/status/404"), path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 404);
    // On an error status the reply body is returned in the response and not written to the file.
    EXPECT_EQ(r.body, "status 404");
    EXPECT_EQ(downloadedFile(path), "old");
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(HttpClientTest, CancelledDownloadLeavesNoFile) {
    const std::string path = home_.path() + "/endless.bin";
    std::atomic<bool> cancel{false};
    int64_t seen = 0;
    HttpResponse r = client_.download(
        http_.url("/endless"), path,
        [&](int64_t done, int64_t) {
            seen = done;
            // Past 256 KiB the partial file must exist; the flag is then raised and the client
            // stops.
            if (done >= 256 * 1024) {
                EXPECT_TRUE(fs::exists(path + ".part"));
                cancel = true;
            }
        },
        &cancel, 60);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok());
    EXPECT_GE(seen, 256 * 1024);
    // Cancelling removes the partial file and never creates the target.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(HttpClientTest, SendAsyncCompletesOnTheNamedQueue) {
    auto queue = base::SerialQueue::create("http-completion");
    HttpRequest request;
    request.url = http_.url("/status/404");
    std::promise<std::pair<bool, HttpResponse>> done;
    client_.sendAsync(request, queue, [&](const HttpResponse& r) {
        // Records whether the callback runs on queue; it is checked once the future is ready.
        done.set_value({queue->isCurrent(), r});
    });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto [onQueue, response] = future.get();
    EXPECT_TRUE(onQueue);
    // A 404 still completes through the callback, with ok() false.
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.ok());
}

TEST_F(HttpClientTest, ResetConnectionsOpensANewConnection) {
    ASSERT_TRUE(client_.get(http_.url("/status/200"), 10).ok());
    int first = last().remotePort;
    ASSERT_TRUE(client_.get(http_.url("/status/200"), 10).ok());
    // The same client port means the kept-alive connection was reused.
    EXPECT_EQ(last().remotePort, first);  // kept alive
    client_.resetConnections();
    ASSERT_TRUE(client_.get(http_.url("/status/200"), 10).ok());
    // After resetConnections the client opens a new connection, seen as a new port.
    EXPECT_NE(last().remotePort, first);
}

// Only letters, digits and - . _ ~ pass through; every other byte becomes %XX in uppercase hex,
// and decoding reverses it.
TEST(HttpClientEncodingTest, PercentEncodingKeepsOnlyUnreserved) {
    struct Case {
        std::string plain, encoded;
    };
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
        {"\xE4\xBD\xA0", "%E4%BD%A0"},
        {std::string("\0\n", 2), "%00%0A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpClient::percentEncode(c.plain), c.encoded);
        EXPECT_EQ(HttpClient::percentDecode(c.encoded), c.plain);
    }
    // encodeForm percent-encodes keys and values and joins pairs with = and &, so an empty value
    // leaves "k2=".
    EXPECT_EQ(HttpClient::encodeForm({{"k 1", "v&1"}, {"k2", ""}}), "k%201=v%261&k2=");
}

TEST(HttpClientEncodingTest, PercentDecodingToleratesOddInput) {
    struct Case {
        std::string encoded;
        bool plusAsSpace;
        std::string plain;
    };
    // Malformed escapes stay as written, hex digits decode in either case, and '+' becomes a space
    // only when plusAsSpace is true.
    const Case cases[] = {
        {"a+b", true, "a b"},
        {"a+b", false, "a+b"},
        {"%zz%4", true, "%zz%4"},
        {"%", true, "%"},
        {"%4a%4A", true, "JJ"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::percentDecode(c.encoded, c.plusAsSpace), c.plain);
}

}  // namespace
