// The stand-in program (zarvo-service) as the demonstration starts it: its
// emoticon catalogue, thumbnails and packs, installed by the client's store
// with the remote key the program was given for the account.
#include "EmotionTestFixture.h"

#include "base/HttpClient.h"

#include <QImage>
#include <QProcess>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Starts the zarvo-service program once per test and keeps the address it reports, so each test
// talks to its own process over HTTP.
class StandInEmoticonsTest : public inputtest::EmotionTest {
protected:
    void SetUp() override
    {
        EmotionTest::SetUp();
        // The key file maps two account names to their remote keys; the program is told to check
        // emoticon downloads against it.
        const std::string keys = home_.path() + "/remote-keys.json";
        inputtest::writeFile(keys, R"({"alice":"k+y","bob":"other"})");
        program_.setProgram(QStringLiteral(ZARVO_BINARY_DIR "/tools/service/zarvo-service"));
        // Port 0 lets the system choose a free port; the program then prints the real address on
        // its standard output.
        program_.setArguments({"--port", "0", "--emoticon-keys", QString::fromStdString(keys)});
        program_.start();
        ASSERT_TRUE(program_.waitForStarted(10000)) << program_.errorString().toStdString();
        QByteArray out;
        while (!out.contains('\n') && program_.waitForReadyRead(10000)) out += program_.readAllStandardOutput();
        ASSERT_TRUE(out.startsWith("listening on ")) << out.toStdString();
        url_ = out.mid(13).trimmed().toStdString();
    }
    void TearDown() override
    {
        // Waits up to 10 s for the process to end before the base fixture's own teardown runs.
        program_.terminate();
        program_.waitForFinished(10000);
        EmotionTest::TearDown();
    }

    QProcess program_;
    std::string url_;
};

// Walks every catalogue row: it checks the row's text and thumbnail, installs the pack with the
// account's key, then checks each face's image, shortcut and tip, and fetches one face by itself.
TEST_F(StandInEmoticonsTest, ThePacksOnOfferInstallWithTheAccountsKey)
{
    EmotionManager& manager = startedManager();
    manager.setServiceBaseUrl(url_);
    const base::Value catalogue = manager.getHttpEmotions();
    ASSERT_GE(catalogue.size(), 2u);
    for (const base::Value& entry : catalogue) {
        // The pack id serves as both arguments of downloadEmotionForPkId below.
        const std::string pkId = entry.value("pkgid", "");
        SCOPED_TRACE(pkId);
        EXPECT_FALSE(entry.value("name", "").empty());
        EXPECT_FALSE(entry.value("desc", "").empty());
        // The thumbnail address is fetched directly rather than through the manager, so this tests
        // what the program serves.
        const base::HttpResponse thumb = base::HttpClient::shared().get(entry.value("thumb", ""));
        EXPECT_EQ(thumb.status, 200);
        EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(thumb.body)).isNull()) << "the row's thumbnail";

        ASSERT_TRUE(manager.downloadEmotionForPkId(pkId, pkId).get());
        EXPECT_EQ(manager.getEmotionPackageNameForPackageId(pkId), entry.value("name", ""));
        const std::vector<std::string> faces = manager.getEmotionImagePathListForPackageId(pkId);
        EXPECT_GE(faces.size(), 4u);
        for (const std::string& face : faces) {
            const QImage image(QString::fromStdString(manager.getImageAbsolutePathForRelativePath(face)));
            EXPECT_FALSE(image.isNull()) << face;
            const std::string shortcut = manager.getEmotionShortCutForImagePath(face, pkId).value_or("");
            // rfind('/', 0) == 0 means the shortcut starts with '/'; an empty shortcut from a
            // missing lookup fails here too.
            EXPECT_EQ(shortcut.rfind('/', 0), 0u) << face;
            EXPECT_FALSE(manager.getEmotionTipNameForShortCut(shortcut, pkId).value_or("").empty()) << shortcut;
        }
        // A face a message names is also served on its own.
        const std::string first = *manager.getEmotionShortCutForImagePath(faces.front(), pkId);
        // One pass names the pack's folder and one names none, and the second must save under
        // "noPkId".
        for (const std::optional<std::string> folder : {std::optional<std::string>(pkId), std::optional<std::string>()}) {
            EXPECT_TRUE(manager.getEmotionImageFromHttpForPkId(folder, first, "m").get());
            // substr(1) drops the shortcut's leading '/', so "/abc" in pack P is expected at
            // resourceFolder()/P/abc.png.
            const std::string saved = resourceFolder() + "/" + folder.value_or("noPkId") + "/" + first.substr(1) + ".png";
            EXPECT_FALSE(QImage(QString::fromStdString(saved)).isNull()) << saved;
        }
    }
}

TEST_F(StandInEmoticonsTest, ADownloadWithAnotherAccountsKeyIsRefused)
{
    // Set before startedManager so the manager uses this session: account alice with the key the
    // key file lists for bob.
    session_ = std::make_shared<inputtest::FixedSession>("alice", "other", url_);
    EmotionManager& manager = startedManager();
    manager.setServiceBaseUrl(url_);
    const base::Value catalogue = manager.getHttpEmotions();
    ASSERT_FALSE(catalogue.empty());
    const std::string pkId = catalogue[0].value("pkgid", "");
    EXPECT_FALSE(manager.downloadEmotionForPkId(pkId, pkId).get());
    // A refused download must leave no pack folder behind.
    EXPECT_FALSE(fs::exists(resourceFolder() + "/" + pkId));
}

}  // namespace
