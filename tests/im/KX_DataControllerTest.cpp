#include "im/KX_DataController.h"

#include "base/Digest.h"
#include "base/SerialQueue.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A picture type of the tests' own: bytes starting "PIC:" decode to the rest.
struct TestPicture {
    std::string pixels;
    bool valid = false;
    bool isNull() const { return !valid; }
    static TestPicture fromData(const unsigned char* data, int size) {
        const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        if (bytes.rfind("PIC:", 0) != 0) return {};
        return {bytes.substr(4), true};
    }
};

std::string nameOf(const std::string& hashed) {
    return base::Digest::hex(base::Digest::hmacSha256(KX_DataController::kDefaultCacheKey, hashed));
}

TEST(ResourceCacheNames, HashTheHostAndPathOfAddressesAndWholeTextsOtherwise) {
    // A digest worked out apart from our code.
    EXPECT_EQ(KX_DataController::hashString("http://img.zarvo.com/group/a.jpg?id=7", "davido"),
              "12eee2e02f5b74c2b17b7208f904b66413486d84519c4d710eba606274e921d6");
    EXPECT_EQ(KX_DataController::hashString("my key", "davido"),
              "013d60152540dfa644600be1ee3b7e2b1df016bd09f1224c441c2bc011d3ae36");

    struct Case {
        const char* key;
        const char* hashed;  // the text the name is the digest of
    };
    const Case cases[] = {
        {"http://img.zarvo.com/group/a.jpg", "img.zarvo.com/group/a.jpg"},
        {"http://img.zarvo.com/group/a.jpg?id=1&w=120&h=90", "img.zarvo.com/group/a.jpg"},
        {"https://user:pw@img.zarvo.com:8443/group/a.jpg#top", "img.zarvo.com/group/a.jpg"},
        {"http://img.zarvo.com/dir/", "img.zarvo.com/dir"},
        {"http://img.zarvo.com/", "img.zarvo.com/"},
        {"http://img.zarvo.com", "img.zarvo.com"},
        {"http://img.zarvo.com/a%20b.jpg", "img.zarvo.com/a b.jpg"},
        {"http://[::1]:8080/x.png", "::1/x.png"},
        {"group/a.jpg?id=1", "group/a.jpg"},
        {"chatBGImageFor_alice@zarvo.com", "chatBGImageFor_alice@zarvo.com"},
        {"6F9619FF-8B86-D011-B42D-00CF4FC964FF", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
        // Not URLs: hashed whole, query and all.
        {"my key?x=1", "my key?x=1"},
        {"头像.png", "头像.png"},
        {"http://h/a%zz", "http://h/a%zz"},
        {"a#b#c", "a#b#c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto name = KX_DataController::hashString(c.key, "davido");
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, nameOf(c.hashed));
        EXPECT_EQ(name->size(), 64u);
        EXPECT_EQ(name->find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // A relative address and the absolute one of the same file differ;
    // keys with spaces are two files.
    EXPECT_NE(KX_DataController::hashString("group/a.jpg", "davido"),
              KX_DataController::hashString("http://img.zarvo.com/group/a.jpg", "davido"));
    EXPECT_NE(KX_DataController::hashString("a b", "davido"), KX_DataController::hashString("a  b", "davido"));
    EXPECT_NE(KX_DataController::hashString("a", "davido"), KX_DataController::hashString("a", "other"));

    EXPECT_FALSE(KX_DataController::hashString("", "davido"));
    EXPECT_FALSE(KX_DataController::hashString("key", ""));
}

class ResourceCache : public ::testing::Test {
protected:
    void SetUp() override {
        queue_ = base::SerialQueue::create("resource-test");
        cache().setBackgroundQueue(queue_);
    }
    void TearDown() override {
        cache().setBackgroundQueue(nullptr);
        cache().setCacheKey(KX_DataController::kDefaultCacheKey);
    }
    static KX_DataController& cache() { return KX_DataController::getInstance(); }
    // Waits for the background writes queued so far.
    void flush() { queue_->sync([] {}); }

    TempHome home_;
    std::shared_ptr<base::SerialQueue> queue_;
};

TEST_F(ResourceCache, OneObjectOneFolderOneFilePerKey) {
    EXPECT_EQ(&KX_DataController::getInstance(), &cache());
    const std::string url = "http://img.zarvo.com/group/a.jpg?id=1";
    const std::string folder = home_.path() + "/Library/Caches/Resource";
    EXPECT_EQ(KX_DataController::folder(), folder);
    EXPECT_EQ(cache().getSourcePath(url), folder + "/" + nameOf("img.zarvo.com/group/a.jpg"));
    EXPECT_FALSE(fs::exists(folder));  // made by the first write, not by asking

    cache().saveResourceWithFileName(url, "PIC:first");
    EXPECT_TRUE(fs::is_regular_file(*cache().getSourcePath(url)));
    EXPECT_EQ(cache().getResourceData(url), "PIC:first");
    // The thumbnail address with its size appended to the query shares the file.
    EXPECT_EQ(cache().getResourceData(url + "&w=120&h=90"), "PIC:first");
    const TestPicture picture = cache().getResourceImage<TestPicture>(url);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixels, "first");

    cache().saveResourceWithFileName(url, "PIC:second");
    EXPECT_EQ(cache().getResourceData(url), "PIC:second");
    EXPECT_EQ(cache().getResourceWithFileName(nameOf("img.zarvo.com/group/a.jpg")), "PIC:second");
    // Only the file: no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A different salt names other files.
    cache().setCacheKey("other");
    EXPECT_FALSE(cache().getResourceData(url));
}

TEST_F(ResourceCache, EmptyKeysAndMissingFilesGiveNothing) {
    cache().saveResourceWithFileName("", "PIC:x");
    cache().addResource(std::string("PIC:x"), "");
    flush();
    EXPECT_FALSE(fs::exists(KX_DataController::folder()));
    EXPECT_FALSE(cache().getSourcePath(""));
    EXPECT_FALSE(cache().getResourceData(""));
    EXPECT_TRUE(cache().getResourceImage<TestPicture>("").isNull());
    EXPECT_FALSE(cache().getResourceData("never-stored"));
    EXPECT_TRUE(cache().getResourceImage<TestPicture>("never-stored").isNull());
    EXPECT_FALSE(cache().getResourceWithFileName(""));
    cache().deleteResourceWithFileName("never-stored");
    cache().deleteResourceWithFileName("");
}

TEST_F(ResourceCache, BackgroundWritesAndTheNoResourceMarker) {
    cache().addResource(std::string("PIC:later"), "msg-1");
    cache().addResource(std::nullopt, "http://img.zarvo.com/broken.jpg");
    cache().addResource(std::string("not a picture"), "msg-2");
    flush();
    EXPECT_EQ(cache().getResourceData("msg-1"), "PIC:later");
    EXPECT_EQ(cache().getResourceImage<TestPicture>("msg-1").pixels, "later");

    EXPECT_EQ(cache().getResourceData("http://img.zarvo.com/broken.jpg"), std::string(2, '\0'));
    EXPECT_TRUE(cache().getResourceImage<TestPicture>("http://img.zarvo.com/broken.jpg").isNull());
    EXPECT_TRUE(cache().getResourceImage<TestPicture>("msg-2").isNull());
    EXPECT_EQ(cache().getResourceData("msg-2"), "not a picture");
}

TEST_F(ResourceCache, WithoutAQueueOfItsOwnTheGlobalQueueWrites) {
    cache().setBackgroundQueue(nullptr);
    cache().addResource(std::string("PIC:global"), "msg-global");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cache().getResourceData("msg-global") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(cache().getResourceData("msg-global"), "PIC:global");
}

TEST_F(ResourceCache, DeletingOneKeyKeepsTheOthers) {
    for (const char* key : {"a", "b", "http://img.zarvo.com/c.jpg"}) cache().saveResourceWithFileName(key, key);
    cache().deleteResourceWithFileName("http://img.zarvo.com/c.jpg?v=2");
    EXPECT_FALSE(cache().getResourceData("http://img.zarvo.com/c.jpg"));
    EXPECT_FALSE(fs::exists(*cache().getSourcePath("http://img.zarvo.com/c.jpg")));
    EXPECT_EQ(cache().getResourceData("a"), "a");
    EXPECT_EQ(cache().getResourceData("b"), "b");
    EXPECT_TRUE(fs::is_directory(KX_DataController::folder()));
}

TEST_F(ResourceCache, FileNamesReachOnlyTheCachesOwnFiles) {
    fs::create_directories(KX_DataController::folder());
    std::ofstream(home_.path() + "/Library/Caches/secret") << "outside";
    EXPECT_FALSE(cache().getResourceWithFileName("../secret"));
    EXPECT_FALSE(cache().getResourceWithFileName("/etc/passwd"));
    EXPECT_FALSE(cache().getResourceWithFileName(std::string(64, 'g')));
}

TEST_F(ResourceCache, AFolderThatCannotBeMadeCachesNothing) {
    fs::create_directories(home_.path() + "/Library/Caches");
    std::ofstream(KX_DataController::folder()) << "a file where the folder goes";
    cache().saveResourceWithFileName("k", "PIC:x");
    EXPECT_FALSE(cache().getResourceData("k"));
}

// Readers on other threads see the old or the new content whole, never a mix.
TEST_F(ResourceCache, ReadersNeverSeeAHalfWrittenFile) {
    const std::string a(256 * 1024, 'a');
    const std::string b(256 * 1024, 'b');
    cache().saveResourceWithFileName("big", a);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!done) {
                const auto bytes = cache().getResourceData("big");
                if (!bytes || (*bytes != a && *bytes != b)) ++torn;
                ++reads;
            }
        });
    for (int i = 0; i < 200; ++i) cache().saveResourceWithFileName("big", i % 2 ? a : b);
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 0);
}

}  // namespace
