#pragma once
// The bar fixture with the emoticon service on the stand-in (so packs can be
// downloaded for real), favourite stickers in the test's home, the process's
// keyboard cache emptied, and the media pickers played by the test.
#include "BarTestFixture.h"

#include "app/registry/ZarvoMessageManager.h"
#include "input/emoticons/EmotionPageCache.h"
#include "input/pickers/MediaPickers.h"
#include "input/stickers/CollectionFaceManager.h"
#include "service/EmoticonEndpoints.h"
#include "service/StandInResponse.h"
#include "service/StandInService.h"
#include "InputTestSupport.h"

#include <QColor>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace inputtest {

// The photo library and camera as a test plays them: each presentation is
// recorded and answered with what the test queued.
class FakePickers : public MediaPickers {
public:
    int photoPickers = 0;
    int cameras = 0;
    std::optional<PhotoPickerResult> nextPick;
    std::optional<QImage> nextEdit;
    bool libraryAvailable = true;
    bool cameraAvailable = true;
    std::optional<CameraResult> nextShot;
    bool exportSucceeds = true;
    std::string exportError = "no codec";
    std::vector<std::pair<std::string, std::string>> exports;
    std::vector<std::string> albumSaves;
    bool albumSaveSucceeds = true;
    toolkit::ViewController* camera = nullptr;

    bool isPhotoLibraryAvailable() override { return libraryAvailable; }
    bool isCameraAvailable() override { return cameraAvailable; }
    void presentPhotoPicker(toolkit::ViewController*, const PhotoPickerOptions& options,
                            std::function<void(const PhotoPickerResult&)> picked,
                            std::function<void(const QImage&)> edited, std::function<void()>) override
    {
        ++photoPickers;
        lastOptions = options;
        if (nextPick && picked) picked(*nextPick);
        if (nextEdit && edited) edited(*nextEdit);
    }
    void presentCamera(toolkit::ViewController* host,
                       std::function<void(toolkit::ViewController*, const CameraResult&)> taken,
                       std::function<void(toolkit::ViewController*)>) override
    {
        ++cameras;
        camera = new toolkit::ViewController;
        camera->setObjectName("cameraScreen");
        host->presentViewController(camera, false);
        if (nextShot && taken) taken(camera, *nextShot);
    }
    void pushImagePreview(toolkit::NavigationController*, const QImage& image,
                          std::function<void(toolkit::ViewController*, const QImage&)> finished,
                          std::function<void(toolkit::ViewController*)>) override
    {
        previewed = image;
        if (finished) finished(nullptr, image);
    }
    void exportVideo(const std::string& source, const std::string& destination, ExportDone done) override
    {
        exports.emplace_back(source, destination);
        if (exportSucceeds) writeFile(destination, std::string(3000, 'v'));
        done(exportSucceeds, exportSucceeds ? "" : exportError);
    }
    QImage videoThumbnail(const std::string&) override
    {
        QImage thumb(16, 9, QImage::Format_RGB32);
        thumb.fill(Qt::darkBlue);
        return thumb;
    }
    double videoLength(const std::string&) override { return 61; }
    bool saveVideoToAlbum(const std::string& path) override
    {
        albumSaves.push_back(path);
        return albumSaveSucceeds;
    }

    PhotoPickerOptions lastOptions;
    QImage previewed;
};

class PanelTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        EmotionPageCache::clear();
        ZarvoMessageManager::shareInstance().removeAllExpandItems();
        endpoints_.install();
        endpoints_.setCredentials("alice", "k+y");
        session_ = std::make_shared<FixedSession>("alice", "k+y", service_.url("/files"));
        EmotionManager::Config config;
        config.settings = &settings_;
        config.session = session_;
        emotions_ = std::make_unique<EmotionManager>(config);
        emotions_->setServiceBaseUrl(service_.url());
        emotions_->setUploadBaseUrl(service_.url());
        emotions_->runStartupJob();
        InputServices::setEmotions(emotions_.get());
        CollectionFaceManager::Config stickerConfig;
        stickerConfig.documentsDirectory = home_.path() + "/Documents";
        stickerConfig.settings = &settings_;
        stickerConfig.session = session_;
        stickers_ = std::make_unique<CollectionFaceManager>(stickerConfig);
        stickers_->setUploadAsker([this](const CollectionFaceManager::UploadQuestion&, std::function<void(int)>) {
            ++uploadQuestions_;
        });
        InputServices::setStickers(stickers_.get());
        auto pickers = std::make_unique<FakePickers>();
        pickers_ = pickers.get();
        MediaPickers::install(std::move(pickers));
        base::NotificationCenter::defaultCenter().addObserver(
            IMTextBar::kCollectionEmotionHandleNotification,
            [this](const base::Notification& note) { stickerTaps_.push_back(note.object.get<std::string>()); }, this);
        base::NotificationCenter::defaultCenter().addObserver(
            IMTextBar::kExpandViewItemHandleNotification,
            [this](const base::Notification& note) { expandItems_.push_back(note.object.get<int>()); }, this);
    }
    void TearDown() override
    {
        base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
        emotions_->waitForTransfers(10);
        BarTest::TearDown();
        EmotionPageCache::clear();
        MediaPickers::install(nullptr);
        InputServices::reset();
        stickers_.reset();
    }

    // A downloadable pack "id" of n faces ("/f0", "/f1", ... tips "t0", ...).
    void addPack(const std::string& id, int faces, const std::string& name = "")
    {
        std::vector<std::tuple<std::string, std::string, std::string>> list;
        for (int i = 0; i < faces; ++i)
            list.emplace_back("/f" + std::to_string(i), "t" + std::to_string(i), "f" + std::to_string(i) + ".png");
        std::vector<std::pair<std::string, std::string>> entries = {{id + "/", ""},
                                                                    {id + "/index.xml", packIndex(name.empty() ? id : name, list)}};
        int shade = 0;
        for (const auto& face : list) {
            entries.emplace_back(id + "/" + std::get<2>(face), pngBytes(QColor::fromHsv((shade += 37) % 360, 160, 220), 48));
        }
        endpoints_.addPack(id, name.empty() ? id : name, zipArchive(entries), "表情包 " + id);
        // The catalogue's thumbnail: the pack's first face.
        service_.setResponse("GET", "/thumb/" + id + ".png",
                             StandInResponse::bytes(faces > 0 ? entries[2].second : pngBytes(Qt::gray, 48), "image/png"));
    }
    void installPack(const std::string& id, int faces)
    {
        addPack(id, faces);
        ASSERT_TRUE(emotions_->downloadEmotionForPkId(id, id).get());
        qttest::ScreenDriver::settle();
    }
    // A favourite sticker added from a chat picture.
    void addSticker(QColor colour)
    {
        stickers_->saveCollectionFaceWithImageData(pngBytes(colour, 120), false, base::Value());
        qttest::ScreenDriver::settle();
    }

    EmoticonEndpoints endpoints_{service_};
    std::shared_ptr<FixedSession> session_;
    std::unique_ptr<CollectionFaceManager> stickers_;
    FakePickers* pickers_ = nullptr;
    int uploadQuestions_ = 0;
    std::vector<std::string> stickerTaps_;
    std::vector<int> expandItems_;
};

}  // namespace inputtest
