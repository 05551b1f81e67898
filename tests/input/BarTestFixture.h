/*
 * Sets up the input bar in a real window the way a one-to-one chat screen does, over a local
 * service, a signed-in IM manager, the emoticon store and the sent-text history. SetUp starts the
 * service and registers the manager, emoticons and history with InputServices before a BarHost
 * becomes the window's root controller. makeBar then builds the bar at the bottom of the host's
 * view with the host as its delegate. The host logs each callback's name in calls and keeps its
 * payloads in their own vectors. TearDown waits for background work, then clears InputServices and
 * drains the main queue while the IM manager and service still exist.
 */
#pragma once
// The input bar on a host screen in a real window, as a chat screen sets it
// up: a fresh home, the emoticon store with its built-in pack, the sent-text
// history, and a host that records what the bar hands it.
#include "base/BackgroundWork.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarDelegate.h"
#include "input/emotion/EmotionManager.h"
#include "input/history/HistoryMsgManager.h"
#include "input/services/InputServices.h"
#include "im/service/ImHttpApi.h"
#include "qtsupport/ScreenTest.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/TestImManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace inputtest {

// A chat screen's stand-in: records every call of the bar.
class BarHost : public toolkit::ViewController, public IMTextBarDelegate {
public:
    // The name of each delegate call in order, with the arguments of voice records and messages
    // folded in, so a test can compare the whole sequence at once.
    std::vector<std::string> calls;
    std::vector<std::string> sentTexts;
    std::vector<std::string> sentMarkup;
    std::vector<std::string> tips;
    // Keyboard height reports with their scroll flag; these are not logged in calls.
    std::vector<std::pair<double, bool>> heights;
    std::vector<std::optional<std::string>> images;
    // Set by makeBar; while it is null, sendText records no markup.
    IMTextBar* bar = nullptr;

    BarHost() { toolkit::setBackgroundColor(this, Qt::white); }

    void sendText(const std::string& text) override
    {
        calls.push_back("sendText");
        sentTexts.push_back(text);
        // The bar's attributed text is read at the moment of sending, so each markup entry lines
        // up with the text sent with it.
        if (bar) sentMarkup.push_back(bar->getSendAttributedText());
    }
    void emptyText(const std::string& tip) override
    {
        calls.push_back("emptyText");
        tips.push_back(tip);
    }
    void sendImageData(const std::optional<std::string>& data) override
    {
        calls.push_back("sendImageData");
        images.push_back(data);
    }
    void setKeyBoardHeight(double height, bool scrollToBottom) override
    {
        heights.emplace_back(height, scrollToBottom);
    }
    void sendTyping() override { calls.push_back("sendTyping"); }
    void beginDoVoiceRecord() override { calls.push_back("beginDoVoiceRecord"); }
    void voiceRecordWillFinishedIsTrue(bool isTrue, bool cancelByUser) override
    {
        // Two digits follow the name: a record that finished without a user cancel gives
        // "voiceRecordWillFinished 10".
        calls.push_back(std::string("voiceRecordWillFinished ") + (isTrue ? "1" : "0") + (cancelByUser ? "1" : "0"));
    }
    void sendVoiceUrl(const std::optional<std::string>& url, int duration, const std::string& data,
                      const std::string& fileName, const std::string& filePath) override
    {
        // A 3-second voice with no URL logs "sendVoiceUrl 3 none"; data, file name and path are
        // kept below, and each later voice overwrites them.
        calls.push_back("sendVoiceUrl " + std::to_string(duration) + (url ? " " + *url : " none"));
        voiceData = data;
        voiceFileName = fileName;
        voicePath = filePath;
    }
    void sendMessage(const std::string& message, const std::string& info, int32_t type) override
    {
        calls.push_back("sendMessage " + std::to_string(type) + " " + message);
    }
    std::string voiceData, voiceFileName, voicePath;
};

class BarTest : public qttest::ScreenTest {
protected:
    void SetUp() override
    {
        qttest::ScreenTest::SetUp();
        // Default metrics are set before any widget of the test is built.
        toolkit::Screen::setMetrics(toolkit::ScreenMetrics{});
        // The IM manager of the screens and the uploads: the test's own, on
        // the stand-in service (nothing past loopback).
        ASSERT_TRUE(service_.start());
        // The file store and the IM manager take URLs from the service, so the service must be
        // started first.
        files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
        files_->install();
        im_ = std::make_unique<TestImManager>(service_, KX_IMManager::Dependencies{}, fileRoot());
        im_->signedInAs("alice", "K-alice");
        // The HTTP API and InputServices both get this manager, so the bar's uploads reach the
        // test's own service.
        ImHttpApi::setContext(im_->manager()->serviceContext());
        InputServices::setImManager(im_->manager());
        EmotionManager::Config config;
        config.settings = &settings_;
        config.center = &base::NotificationCenter::defaultCenter();
        emotions_ = std::make_unique<EmotionManager>(config);
        emotions_->runStartupJob();
        history_ = std::make_unique<HistoryMsgManager>(&settings_);
        InputServices::setEmotions(emotions_.get());
        InputServices::setHistory(history_.get());
        window_ = makeWindow();
        host_ = new BarHost;
        window_->setRootViewController(host_);
        qttest::ScreenDriver::settle();
    }
    void TearDown() override
    {
        // Conversions and uploads still under way finish on the test's manager.
        base::BackgroundWork::waitUntilIdle(20);
        qttest::ScreenDriver::settle();
        qttest::ScreenTest::TearDown();
        // InputServices is cleared and the main queue drained while im_ is still alive; the
        // manager is reset next and the service stops last.
        InputServices::reset();
        base::MainQueue::shared()->drain();
        ImHttpApi::setContext({});
        im_.reset();
        service_.stop();
    }
    // The file server's root the IM manager uploads to.
    virtual std::string fileRoot() { return service_.url(ServicePaths::kFileRoot); }

    // A bar made as the one-to-one chat screen makes its own.
    IMTextBar* makeBar(const std::function<void(IMTextBar&)>& configure = {})
    {
        QWidget* view = host_->view();
        const double w = view->width(), h = view->height();
        // The bar's top sits 45 above the view's bottom, and its 480-high frame reaches below the
        // view: in a view 568 high it starts at y 523. Its root frame is the whole view.
        auto* bar = new IMTextBar(QRectF(0, h - 45, w, 480), view);
        bar->setRootFrame(QRectF(0, 0, w, h));
        bar->setDelegate(host_);
        bar->setHasVoice(true);
        bar->setHasExpandKeyboard(true);
        bar->setMaxLine(8);
        // configure runs after these defaults, so a test can override any of them, but before
        // initUI builds the controls.
        bar->setExpandViewType(4);
        // A chosen face is inserted as "[tip]"; when the current pack has no tip for the shortcut,
        // the text becomes "[]".
        bar->setSelectedEmotion([bar](const std::string& shortCut) {
            const auto tip = InputServices::emotions().getEmotionTipNameForShortCut(shortCut, bar->currentPKId());
            bar->insertEmojiTextWithTipsName("[" + tip.value_or("") + "]", shortCut);
        });
        toolkit::setBackgroundColor(bar, toolkit::rgba(0xEBECEF));
        bar->setBorderColor(toolkit::rgba(0xADADAD));
        if (configure) configure(*bar);
        bar->initUI();
        bar->setTextViewBackgroundImage(toolkit::ImageBundle::shared().image("chat_bottom_textfield@2x.png"),
                                        QMargins(5, 5, 5, 5));
        bar->show();
        // host_->bar is only set once the bar is shown, so sendText records markup from then on.
        host_->bar = bar;
        qttest::ScreenDriver::settle();
        return bar;
    }

    // The first displayed pack's first face: (shortcut, tip).
    std::pair<std::string, std::string> firstFace()
    {
        // at(0) and *shortcut assume the built-in pack is non-empty and that its first image has a
        // shortcut; only a missing tip is tolerated, and it becomes an empty string.
        const auto paths = emotions_->getEmotionImagePathListForPackageId(EmotionManager::kBuiltInPackId);
        const auto shortcut = emotions_->getEmotionShortCutForImagePath(paths.at(0), EmotionManager::kBuiltInPackId);
        const auto tip = emotions_->getEmotionTipNameForShortCut(*shortcut, EmotionManager::kBuiltInPackId);
        return {*shortcut, tip.value_or("")};
    }

    TempHome home_;
    StandInService service_;
    std::unique_ptr<StandInFileStore> files_;
    std::unique_ptr<TestImManager> im_;
    ZarvoUserCacheManager settings_;
    std::unique_ptr<EmotionManager> emotions_;
    std::unique_ptr<HistoryMsgManager> history_;
    toolkit::Window* window_ = nullptr;
    BarHost* host_ = nullptr;
};

}  // namespace inputtest
