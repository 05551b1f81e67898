#pragma once
// A fresh home, the emoticon service on the stand-in and a way to make
// emoticon managers over them (a second one made later is a restart).
#include "base/NotificationCenter.h"
#include "toolkit/core/Screen.h"
#include "input/emotion/EmotionManager.h"
#include "service/EmoticonEndpoints.h"
#include "service/StandInService.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace inputtest {

class EmotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drainMain();
        toolkit::Screen::setMetrics(toolkit::ScreenMetrics{});
        ASSERT_TRUE(service_.start());
        endpoints_.install();
        endpoints_.setCredentials("alice", "k+y");
        session_ = std::make_shared<FixedSession>("alice", "k+y", service_.url("/files"));
        for (const char* name :
             {EmotionManager::kEmotionListUpdateNotification, EmotionManager::kNotificationEmotionImageDidLoad}) {
            center_.addObserver(name, [this](const base::Notification& note) {
                notes_.push_back(note.name + " " + (note.object.is_string() ? note.object.get<std::string>() : ""));
            });
        }
    }
    void TearDown() override
    {
        managers_.clear();
        service_.stop();
        toolkit::Screen::setMetrics(toolkit::ScreenMetrics{});
    }

    static void setScreenScale(double scale)
    {
        toolkit::ScreenMetrics metrics;
        metrics.scale = scale;
        toolkit::Screen::setMetrics(metrics);
    }

    // A manager on this home; `resources` is where the built-in pack's
    // archive is looked for.
    EmotionManager& makeManager(const std::string& resources = EmotionManager::bundleResourcePath())
    {
        EmotionManager::Config config;
        config.resourcePath = resources;
        config.settings = &settings_;
        config.session = session_;
        config.center = &center_;
        config.preloadKeyboards = [this] { ++preloads_; };
        managers_.push_back(std::make_unique<EmotionManager>(config));
        managers_.back()->setServiceBaseUrl(service_.url());
        managers_.back()->setUploadBaseUrl(service_.url());
        return *managers_.back();
    }

    // A started manager, as after a launch.
    EmotionManager& startedManager()
    {
        EmotionManager& manager = makeManager();
        manager.runStartupJob();
        return manager;
    }

    std::string resourceFolder() const { return home_.path() + "/Library/Caches/emotionResource"; }

    // A downloadable pack "id": a folder named like it holding the index and
    // one picture per face (shortcut, tip, file).
    std::string packArchive(const std::string& id, const std::string& name,
                            const std::vector<std::tuple<std::string, std::string, std::string>>& faces)
    {
        std::vector<std::pair<std::string, std::string>> entries = {{id + "/", ""},
                                                                    {id + "/index.xml", packIndex(name, faces)}};
        int shade = 40;
        for (const auto& face : faces) {
            entries.emplace_back(id + "/" + std::get<2>(face), pngBytes(QColor(shade, 100, 200)));
            shade += 40;
        }
        return zipArchive(entries);
    }

    TempHome home_;
    StandInService service_;
    EmoticonEndpoints endpoints_{service_};
    ZarvoUserCacheManager settings_;
    base::NotificationCenter center_;
    std::shared_ptr<FixedSession> session_;
    std::vector<std::string> notes_;
    int preloads_ = 0;
    std::vector<std::unique_ptr<EmotionManager>> managers_;
};

}  // namespace inputtest
