#pragma once
// The bar fixture with the emoticon service on the stand-in (so packs can be
// downloaded for real), favourite stickers in the test's home, the process's
// keyboard cache emptied, and the media screens on the test's own photos
// library (an empty folder unless the test fills it) and, as the camera,
// the stand-in clip shipped with the project.
#include "BarTestFixture.h"

#include "app/registry/ZarvoMessageManager.h"
#include "input/emoticons/EmotionPageCache.h"
#include "media/library/PhotoLibrary.h"
#include "media/platform/MediaSession.h"
#include "media/platform/MediaSettings.h"
#include "input/stickers/CollectionFaceManager.h"
#include "service/EmoticonEndpoints.h"
#include "service/StandInResponse.h"
#include "service/StandInService.h"
#include "InputTestSupport.h"

#include <QColor>

#include <filesystem>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace inputtest {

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
        // The media screens never reach the machine's pictures or camera.
        library_ = home_.path() + "/Pictures";
        std::filesystem::create_directories(library_);
        MediaSettings::setPhotoLibraryFolder(library_);
        MediaSettings::setCameraStandInVideo(MediaSettings::shippedCameraStandInVideo());
        // Compressed videos go to the download folder.
        MediaSession::setDownloadFolder(home_.path() + "/Downloads");
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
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
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
        MediaSettings::setPhotoLibraryFolder("");
        MediaSettings::setCameraStandInVideo("");
        MediaSession::setDownloadFolder("");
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
    // The photos library's folder.
    std::string library_;
    int uploadQuestions_ = 0;
    std::vector<std::string> stickerTaps_;
    std::vector<int> expandItems_;
};

}  // namespace inputtest
