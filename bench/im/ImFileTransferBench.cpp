// File transfers of 200 MiB through the stand-in service on loopback: the
// IM manager's upload request (multipart, streamed from disk) and its
// download (streamed to disk, then renamed and linked into the resource
// cache), each beside a plain libcurl transfer of the same file to and from
// the same endpoints in the same run, alternating. Goals: ours reaches at
// least 80 % of the plain rate, and the process's memory stays flat (peak
// resident growth far below the file's size).
//
// Reported per direction: both rates in MiB/s, their ratio, the peak
// resident growth of each (VmHWM after clearing it, minus VmRSS before), and
// the time of the file key (MD5 in 8 KiB chunks) that a first upload adds.
#include "im/KX_DataController.h"
#include "im/file/FileMessageManager.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/platform/HeadlessApplication.h"

#include "BenchHome.h"

#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"

#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/AppHome.h"
#include "base/Digest.h"
#include "base/Keychain.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/SystemClock.h"
#include "base/UserDefaults.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

using base::Value;

namespace {

// 200 << 20 = 209,715,200 bytes. Using int64_t keeps products such as rounds × kFileBytes in
// 64-bit arithmetic.
constexpr int64_t kFileBytes = int64_t(200) << 20;
constexpr double kMiB = 1024.0 * 1024.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory in kB from /proc/self/status ("VmRSS" or "VmHWM").
long statusKb(const char* field) {
    // Finds the first line that starts with the field name plus a colon. For example, "VmRSS:
    // 123456 kB" gives 123456, because atol skips the spaces and stops at " kB". Answers 0 if the
    // file or the field is missing.
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return 0;
}

// Runs `work` and answers the peak resident growth it caused, in MiB.
double peakGrowthMiB(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM := VmRSS
    const long before = statusKb("VmRSS");
    work();
    // Peak during the work minus resident memory before it, converted from kB. Example: 300,000 kB
    // before and a 340,960 kB peak give 40,960 / 1024 = 40 MiB.
    return (statusKb("VmHWM") - before) / 1024.0;
}


// Claims every byte as handled, so libcurl keeps going while the response body is thrown away.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }
// Returns fwrite's count. A short write makes libcurl stop with a write error, which plainDownload
// then reports as false.
size_t toFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, 1, size * count, static_cast<std::FILE*>(file));
}

// The plain transfers: one easy handle, no callbacks beyond the body.
bool plainUpload(const std::string& url, const std::string& path) {
    CURL* curl = curl_easy_init();
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(mime);
    // A single multipart part named "file". libcurl reads its data from the path while sending, so
    // the file is streamed, not loaded into memory.
    curl_mime_name(part, "file");
    curl_mime_filedata(part, path.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    // An empty proxy string turns off any proxy set in the environment, so the request goes
    // straight to the endpoint.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for a
    // reply before the body.
    struct curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    long status = 0;
    // Success needs a finished transfer and status 200. The && order means the code is only read
    // after perform has succeeded.
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_slist_free_all(headers);
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    return ok;
}

bool plainDownload(const std::string& url, const std::string& path) {
    // The file is opened before the handle exists, so a failed open returns with nothing from
    // libcurl to clean up.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &toFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    long status = 0;
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_easy_cleanup(curl);
    std::fclose(file);
    return ok;
}

// The manager signed in as "alice" against the stand-in (no XMPP session:
// the upload is measured until its message is handed over).
struct Setup {
    // Declared first, so it is built before and destroyed after every other member. Its
    // constructor sets the app home the others read.
    BenchHome home;
    StandInService service;
    std::unique_ptr<StandInFileStore> files;
    std::unique_ptr<KX_NavConfigManager> nav;
    std::shared_ptr<XmppImManager> facade;
    std::shared_ptr<KX_IMManager> manager;
    std::shared_ptr<FileMessageManager> transfers;
    std::string source;
    std::string key;
    // True only when the manager reached kReady and reports a download folder; both benchmarks
    // skip otherwise.
    bool ready = false;

    Setup() {
        // If the service does not start, the constructor returns early with ready still false and
        // the pointers left empty.
        if (!service.start()) return;
        files = std::make_unique<StandInFileStore>(service, ServicePaths::kFileRoot);
        files->install();
        // Any POST to the usage upload path gets a fixed "ok" reply.
        service.setResponse("POST", ServicePaths::kUsageUpload, StandInResponse::bytes("ok", "text/plain"));
        auto& settings = ZarvoUserCacheManager::shareInstance();
        // Points the API and file addresses in the navigation settings at the service, so the
        // manager's HTTP requests go there.
        settings.setAppObject(Value{{"baseaddess",
                                     {{"xmpp", "127.0.0.1"},
                                      {"domain", "localhost"},
                                      {"apiurl", service.url(ServicePaths::kApiRoot)},
                                      {"fileurl", service.url(ServicePaths::kFileRoot)},
                                      {"xmppmport", "5222"},
                                      {"pubkey", "k"}}}},
                              KX_NavConfigManager::kNavConfigKey);
        auto clock = std::make_shared<base::SystemClock>();
        nav = std::make_unique<KX_NavConfigManager>(clock, &settings);
        facade = XmppImManager::create();
        KX_IMManager::Dependencies deps;
        deps.xmpp = facade;
        deps.clock = clock;
        deps.settings = &settings;
        deps.navConfig = nav.get();
        deps.application = std::make_shared<HeadlessApplication>(clock);
        deps.appVersion = "1.0.7";
        deps.addresses.usageCollector = service.url(ServicePaths::kUsageCollector);
        deps.addresses.devCollector = service.url(ServicePaths::kDevCollector);
        deps.addresses.clientConfigService = service.url(ServicePaths::kClientConfigService);
        manager = KX_IMManager::create(deps);
        // Stores credentials and the remote key and marks login complete without a chat session.
        // The main queue is then pumped until the manager reports kReady, with a limit of 30.
        manager->saveUserInfoWithName("alice", "secret");
        manager->setRemoteKey("K-alice");
        manager->loginComplate();
        base::MainQueue::shared()->runUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30);
        transfers = FileMessageManager::create(manager->serviceContext());

        source = home.root() + "/large.bin";
        std::ofstream out(source, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        // Writes 200 chunks of 1 MiB. Byte i of a chunk is (written/4096 + i*31) & 0xFF, so the
        // content changes between chunks and is identical on every run. In the second chunk,
        // written = 1,048,576, so byte 0 is 256 & 0xFF = 0.
        for (int64_t written = 0; written < kFileBytes; written += static_cast<int64_t>(chunk.size())) {
            for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((written / 4096 + i * 31) & 0xFF);
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        out.close();
        // The MD5 key is computed once, outside any timing, and passed both to uploads and to the
        // file store.
        key = base::Digest::md5HexOfFile(source);
        ready = manager->appWorkState() == KX_IMManager::kReady && !manager->downLoadFile().empty();
    }
    ~Setup() {
        // Draining after shutdown runs whatever is still queued before the database is closed and
        // the service is stopped.
        if (manager) manager->shutdown();
        base::MainQueue::shared()->drain();
        if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
        service.stop();
    }

    // Waits on the main queue for the message's final transfer status.
    bool waitForStatus(const MessagePtr& message, const std::string& status) {
        // The observer captures done, message and status by reference, so it is removed before
        // this method returns, whether the wait succeeded or not.
        std::atomic<bool> done{false};
        int token = 0;
        base::NotificationCenter::defaultCenter().addObserver(
            ImNotifications::kNotifyFileManagerUpdate,
            [&](const base::Notification& note) {
                // Only updates whose sender is this exact message and whose status matches count;
                // notifications about other transfers are ignored.
                if (note.sender == message && note.object.value("status", "") == status) done = true;
            },
            &token);
        // Pumps the main queue with a limit of 300 and answers false if the status never arrives.
        const bool ok = base::MainQueue::shared()->runUntil([&] { return done.load(); }, 300);
        base::NotificationCenter::defaultCenter().removeObserver(&token);
        return ok;
    }
};

Setup& setup() {
    // Built on first use and shared by both benchmarks, so the service, the sign-in and the 200
    // MiB file are prepared only once.
    static Setup* instance = new Setup();
    return *instance;
}

// Both rates, their ratio, both peaks, and whether the goals were met.
void report(benchmark::State& state, int rounds, double ours, double plain, double oursPeak, double plainPeak) {
    // Rate is total bytes over total seconds: 3 rounds in 6 s give 3 × 200 / 6 = 100 MiB/s.
    // goal_met reads 1 only when ours reaches 80 % of plain and our peak growth stays under 64
    // MiB.
    const double oursRate = rounds * kFileBytes / kMiB / ours;
    const double plainRate = rounds * kFileBytes / kMiB / plain;
    state.counters["ours_MiB_s"] = oursRate;
    state.counters["plain_MiB_s"] = plainRate;
    state.counters["ours_to_plain"] = oursRate / plainRate;
    state.counters["ours_peak_growth_MiB"] = oursPeak;
    state.counters["plain_peak_growth_MiB"] = plainPeak;
    state.counters["goal_met"] = oursRate >= 0.8 * plainRate && oursPeak < 64;
}

void BM_Upload200MiB(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the stand-in or the manager did not start");
        return;
    }
    // Plain uploads go straight to the upload endpoint under a different name, leaving the
    // manager's file and message untouched.
    const std::string plainUrl = s.service.url(ServicePaths::kFileUploadFile) + "?name=plain.bin";
    double ours = 0, plain = 0, oursPeak = 0, plainPeak = 0;
    int rounds = 0;
    for (auto _ : state) {
        double t = 0;
        // Each round runs the plain upload first, then ours. Times add up across rounds, while
        // each peak keeps its largest value.
        plainPeak = std::max(plainPeak, peakGrowthMiB([&] {
                                 const auto start = Clock::now();
                                 if (!plainUpload(plainUrl, s.source)) state.SkipWithError("plain upload failed");
                                 t = secondsSince(start);
                             }));
        plain += t;
        oursPeak = std::max(oursPeak, peakGrowthMiB([&] {
                                // The message is created before the clock starts, so only the
                                // transfer and the wait for its status are timed.
                                auto message = s.manager->createMessageWithMsg(R"({"FileName":"large.bin"})",
                                                                              std::nullopt, "bob@localhost",
                                                                              Message::kSingleChat, 32);
                                const auto start = Clock::now();
                                // Passing the precomputed key keeps the digest out of the timed
                                // upload; its cost is measured on its own after the loop.
                                s.transfers->uploadFileWithFileKey(s.source, message, "bob@localhost", s.key, "bin",
                                                                   true);
                                if (!s.waitForStatus(message, "uploading")) state.SkipWithError("our upload failed");
                                t = secondsSince(start);
                            }));
        ours += t;
        ++rounds;
        // With manual time, the reported iteration time is our transfer alone; the plain transfer
        // only feeds the counters.
        state.SetIterationTime(t);
    }
    const auto digestStart = Clock::now();
    // One extra digest of the whole file, timed alone; DoNotOptimize keeps its unused result from
    // being removed.
    benchmark::DoNotOptimize(FileMessageManager::getFileMD5WithPath(s.source));
    const double digest = secondsSince(digestStart);
    report(state, rounds, ours, plain, oursPeak, plainPeak);
    state.counters["file_key_s"] = digest;
}

void BM_Download200MiB(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the stand-in or the manager did not start");
        return;
    }
    // Where a message's file is fetched: the file root and the stored path.
    s.files->addFile("large.bin", s.source, s.key);
    // Built from the store's served path for this key and name, so our download and the plain one
    // fetch the same resource.
    const std::string url = s.service.url(s.files->servedPath(s.key, "large.bin"));
    const std::string plainTarget = s.home.root() + "/plain-download.bin";
    // Our download ends up in the manager's download folder under the file's name. This path is
    // removed before each round and its size checked after.
    const std::string ourTarget = s.manager->downLoadFile() + "large.bin";
    double ours = 0, plain = 0, oursPeak = 0, plainPeak = 0;
    int rounds = 0;
    for (auto _ : state) {
        double t = 0;
        // Each plain download starts with no earlier copy on disk.
        std::filesystem::remove(plainTarget);
        plainPeak = std::max(plainPeak, peakGrowthMiB([&] {
                                 const auto start = Clock::now();
                                 if (!plainDownload(url, plainTarget)) state.SkipWithError("plain download failed");
                                 t = secondsSince(start);
                             }));
        plain += t;
        // A fresh start: no earlier download, nor its copy in the resource
        // cache (replacing that one would free 200 MiB inside the timing).
        std::filesystem::remove(ourTarget);
        KX_DataController::getInstance().deleteResourceWithFileName(url);
        oursPeak = std::max(oursPeak, peakGrowthMiB([&] {
                                // A fresh message each round; waitForStatus matches notifications
                                // by this pointer.
                                auto message = std::make_shared<Message>();
                                const auto start = Clock::now();
                                s.transfers->downLoadRemoteFile(url, message);
                                if (!s.waitForStatus(message, "success")) state.SkipWithError("our download failed");
                                t = secondsSince(start);
                            }));
        ours += t;
        ++rounds;
        state.SetIterationTime(t);
        std::error_code ec;
        // The error_code overload does not throw. On failure it returns (uintmax_t)-1, which also
        // fails the size comparison.
        if (std::filesystem::file_size(ourTarget, ec) != static_cast<uintmax_t>(kFileBytes)) {
            state.SkipWithError("the downloaded file has the wrong size");
        }
    }
    report(state, rounds, ours, plain, oursPeak, plainPeak);
}

}  // namespace

// Three fixed rounds, since each moves 200 MiB twice. Manual time makes the reported time ours
// alone.
BENCHMARK(BM_Upload200MiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download200MiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
