#pragma once
// Stand-ins for the services the mark-up views reach (the emoticon service,
// the resource cache, the session) over real files in a temporary home, and
// the fixture that installs them.
#include "general/markup/DataControllerResources.h"
#include "general/markup/EmotionLookup.h"
#include "general/markup/SessionFacts.h"
#include "support/TempHome.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace markuptest {

// The real resource cache (under the test's home), recording what was
// saved; it can be told to answer a wrong path for a key.
class RecordingResources : public DataControllerResources {
public:
    std::optional<std::string> getSourcePath(const std::string& key) override;
    void saveResourceWithFileName(const std::string& key, const std::string& data) override;

    void put(const std::string& key, const QByteArray& data);
    void putImage(const std::string& key, const QImage& image);
    std::vector<std::string> savedKeys();
    // getSourcePath answers this path for the key instead of the cache's own.
    void overridePath(const std::string& key, const std::string& path);

private:
    std::mutex mutex_;
    std::vector<std::string> saved_;
    std::map<std::string, std::string> overrides_;
};

// Emoticon packs as folders under one store: a shortcut "smile" of pack
// "p1" is the file <store>/p1/smile.png, a shortcut without a pack lives in
// "noPkId". Answers may be forced (to test what the parser accepts).
class FolderEmotions : public EmotionLookup {
public:
    struct FetchRequest {
        std::optional<std::string> pkId;
        std::string shortcut;
        std::string signKey;
    };

    explicit FolderEmotions(std::string store);

    std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                              const std::optional<std::string>& pkId) override;
    void getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId, const std::string& shortcut,
                                        const std::string& signKey) override;
    std::string emotionResourcePath() const override { return store_; }

    // Writes the emoticon's picture (PNG, or the given bytes) and answers its path.
    std::string add(const std::string& pkId, const std::string& shortcut, const QImage& image);
    std::string addFile(const std::string& pkId, const std::string& shortcut, const QByteArray& bytes,
                        const std::string& extension);
    void forceAnswer(const std::string& shortcut, const std::string& path);

    std::vector<FetchRequest> fetches;
    std::vector<std::string> lookups;

private:
    std::string store_;
    std::map<std::string, std::string> files_;   // "pack/shortcut" -> path
    std::map<std::string, std::string> forced_;  // shortcut -> path
};

struct FixedSession : SessionFacts {
    std::optional<std::string> userName = std::string("alice");
    std::string remoteKey = "RK-5ecret-0042";
    std::string jid = "alice@zarvo.example";
    std::optional<std::string> nickname = std::string("Alice");
    // Nothing listens on loopback port 1: a fetch from here is refused at once.
    std::string fileRoot = "http://127.0.0.1:1/fs";
    base::Value ownRow = base::Value{{"UserId", "alice"}, {"XmppId", "alice@zarvo.example"}, {"Name", "Alice Liu"}};

    std::optional<std::string> getLastUserName() override { return userName; }
    std::string myRemotelogginKey() override { return remoteKey; }
    std::string getLastJid() override { return jid; }
    std::optional<std::string> myNickname() override { return nickname; }
    std::string innerFileHttpHost() override { return fileRoot; }
    base::Value getUserInfoByUserId(const std::string& id) override { return id == jid ? ownRow : base::Value(); }
};

// Saves the four chat colours (0xRRGGBB, opaque) as the colour screen does.
void setChatColours(int64_t myBubble, int64_t myFont, int64_t otherBubble, int64_t otherFont);

// A solid picture of w x h pixels at `scale`.
QImage solid(int w, int h, QColor colour = Qt::darkCyan, double scale = 1);
QByteArray pngBytes(const QImage& image);
// An animated GIF of w x h pixels, one solid frame per colour (at most 4
// colours), each shown `delayCentiseconds`, looping for ever.
QByteArray animatedGif(int w, int h, const std::vector<QColor>& frames, int delayCentiseconds);

// The stand-ins installed in a fresh temporary home while it lives.
class MarkupEnvironment {
public:
    MarkupEnvironment();
    ~MarkupEnvironment();
    MarkupEnvironment(const MarkupEnvironment&) = delete;
    MarkupEnvironment& operator=(const MarkupEnvironment&) = delete;

    std::string folder(const std::string& name) const;

    TempHome home;
    std::shared_ptr<RecordingResources> resources;
    std::shared_ptr<FolderEmotions> emotions;
    std::shared_ptr<FixedSession> session;
};

class MarkupTest : public ::testing::Test {
protected:
    std::string folder(const std::string& name) const { return env_.folder(name); }

    MarkupEnvironment env_;
    std::shared_ptr<RecordingResources>& resources = env_.resources;
    std::shared_ptr<FolderEmotions>& emotions = env_.emotions;
    std::shared_ptr<FixedSession>& session = env_.session;
};

}  // namespace markuptest
