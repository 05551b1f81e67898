// zarvo: the chat client.
//
//   zarvo [--settings FILE] [--account USER] [--screens DIR [--exit-after-message]] [URL...]
//
// --settings: a JSON object of application-scope settings applied before the
//   launch and kept in the settings file: a deployment's addresses (every
//   address is a setting of DeploymentAddresses, the navigation address
//   "KX_NavUrl" among them), the debug switch "KX_Debug", ...
// --account: the account the password login signs in with at once; its
//   password comes from the environment variable ZARVO_PASSWORD (never from
//   the command line, never printed).
// --screens: a scripted run (ScriptedRun) saving pictures into DIR.
// URLs of the application's scheme are opened once the window shows.
#include "app/VelkoUGCAppDelegate.h"
#include "app/platform/AppSettings.h"
#include "app/platform/DeploymentSettings.h"
#include "app/platform/ImManagerSetup.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/SoundEffects.h"
#include "app/platform/ZarvoImApplication.h"
#include "app/program/ScriptedRun.h"
#include "app/seams/EmotionStore.h"
#include "app/web/WebEngine.h"

#include "contacts/ZarvoContactsScreens.h"

#include "base/BackgroundWork.h"
#include "base/Logger.h"
#include "chat/ChatLayer.h"
#include "chat/cells/seams/MediaViewers.h"
#include "chat/location/platform/ZarvoMapServices.h"
#include "im/manager/KX_IMManager.h"
#include "general/markup/MarkupServices.h"
#include "input/bar/IMTextBar.h"
#include "input/emotion/EmotionManager.h"
#include "input/emotion/EmotionMarkupLookup.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/stickers/CollectionFaceRoaming.h"
#include "media/players/ZarvoVideoPlayerVC.h"
#include "media/preview/ZarvoFilePreviewVC.h"
#include "profile/ZarvoProfileScreens.h"
#include "store/KX_NavConfigManager.h"

#include "toolkit/core/MainQueuePump.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/platform/QtTranslations.h"
#include "toolkit/screens/Window.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The message cells open the media layer's video player and file preview.
class MediaLayerViewers : public MediaViewers {
public:
    toolkit::ViewController* makeVideoPlayer(const std::string& videoPath, const std::string& videoUrl) override {
        auto* player = new ZarvoVideoPlayerVC;
        player->setVideoPath(QString::fromStdString(videoPath));
        player->setVideoUrl(QString::fromStdString(videoUrl));
        return player;
    }
    toolkit::ViewController* makeFilePreview(const MessagePtr& message) override {
        auto* preview = new ZarvoFilePreviewVC;
        preview->setMessage(message);
        return preview;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string settingsFile;
    std::string account;
    QString screens;
    bool exitAfterMessage = false;
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc) settingsFile = argv[++i];
        else if (arg == "--account" && i + 1 < argc) account = argv[++i];
        else if (arg == "--screens" && i + 1 < argc) screens = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--exit-after-message") exitAfterMessage = true;
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: %s [--settings FILE] [--account USER] [--screens DIR [--exit-after-message]] [URL...]\n",
                         argv[0]);
            return 2;
        } else urls.push_back(arg);
    }

    // Web views need the application's URL schemes before the QApplication.
    WebEngine::registerSchemes();
    // The program renders pages from messages: it never switches the web
    // engine's sandbox off by itself, and the engine refuses root with it.
    if (!WebEngine::available()) {
        std::fprintf(stderr,
                     "zarvo: web pages cannot be shown for the root user (the web engine's sandbox does not run "
                     "as root); run zarvo as another user to see them\n");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("zarvo");
    QGuiApplication::setDesktopFileName("zarvo");
    // The screens speak Chinese: so do Qt's own menus and buttons.
    toolkit::QtTranslations::install();
    toolkit::MainQueuePump::install();
    // One client per user and data folder: a later start (a link opened
    // from the desktop) hands its links to the running one and ends here.
    SingleInstance instance;
    {
        QStringList links;
        for (const std::string& url : urls) links << QString::fromStdString(url);
        if (instance.handOverOrListen(links)) {
            std::printf("zarvo already runs for this user: %lld link(s) handed to it\n",
                        static_cast<long long>(links.size()));
            toolkit::MainQueuePump::uninstall();
            return 0;
        }
    }
    // The new-message and red-packet sounds play through Qt Multimedia.
    SoundEffects::install();

    // The IM manager works with the screens (window, pictures, message types,
    // text measurement) and the text views read the session through it.
    ImManagerSetup::install();
    // The IM manager clears the settings once on the first run: make it
    // before the deployment's settings go in.
    KX_IMManager::sharedInstance();
    // The favourite stickers roam through the IM manager's cloud settings:
    // pushed through it, and the list it fetches after login comes back.
    CollectionFaceRoaming::install(*KX_IMManager::sharedInstance(), CollectionFaceManager::shareInstance());
    if (!settingsFile.empty()) {
        QFile file(QString::fromStdString(settingsFile));
        const base::Value settings = file.open(QIODevice::ReadOnly)
                                         ? base::Value::parse(file.readAll().toStdString(), nullptr, false)
                                         : base::Value();
        if (!settings.is_object()) {
            std::fprintf(stderr, "cannot read the settings in %s\n", settingsFile.c_str());
            return 1;
        }
        // Kept, so that clearing the cache does not drop them.
        DeploymentSettings::apply(settings);
        // The IM manager and the advert were made before the settings: their
        // addresses again.
        KX_IMManager::sharedInstance()->setServiceAddresses(AppSettings::serviceAddresses());
        KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(AppSettings::advertService());
        // A deployment's navigation address takes effect at once: its server
        // list is fetched before the launch and handed to the IM manager.
        if (KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true))
            KX_IMManager::sharedInstance()->updateNavigationConfig();
    }
    // The chat and contacts tabs, the unread list, the user card and the
    // pickers of the contacts layer.
    ZarvoContactsScreens::install();
    // The launch makes the input bar's emoticon store; the message mark-up
    // finds its emoticons there.
    // Its start-up job ends with the input bar's keyboards built ahead of use.
    EmotionManager::setSharedPreloadKeyboards(&IMTextBar::preloadEmotions);
    EmotionStore::setCreator([] {
        MarkupServices::setEmotions(std::make_shared<EmotionMarkupLookup>(EmotionManager::shareInstance()));
    });
    if (!account.empty()) {
        const char* password = std::getenv("ZARVO_PASSWORD");
        KX_IMManager::sharedInstance()->saveUserInfoWithName(account, password ? password : "");
    }

    // Where this copy of the program found its shipped files.
    {
        const ZarvoImApplication files;
        BLOG(Info, "emoticon pack in " << EmotionManager::bundleResourcePath() << "; sounds "
                                       << files.pathForResource("in", "caf").value_or("(missing)") << ", "
                                       << files.pathForResource("hongbao", "aac").value_or("(missing)"));
    }
    // The explore and me tabs of the profile screens.
    ZarvoProfileScreens::install();
    // The chat layer's cell classes are known by name before the launch
    // registers the message types; the shell opens its chat screen.
    ChatLayer::install();
    MediaViewers::install(std::make_unique<MediaLayerViewers>());
    // The location screens' map services take the key the launch hands over.
    ZarvoMapServices::install();
    VelkoUGCAppDelegate app;
    toolkit::ApplicationState::start();
    app.didFinishLaunchingWithOptions();
    for (const std::string& url : urls) app.handleOpenURL(QUrl(QString::fromStdString(url)));
    instance.setHandOverHandler([&app](const QStringList& links) {
        for (const QString& link : links) app.handleOpenURL(QUrl(link));
        if (toolkit::Window* window = app.window()) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });
    BLOG(Info, "launched: the window shows");

    ScriptedRun* run = nullptr;
    if (!screens.isEmpty()) {
        run = new ScriptedRun(screens, exitAfterMessage, &application);
        run->start();
    }
    const int status = application.exec();
    // Work still running on the background queues ends before the process
    // tears its static objects and libraries down under it.
    base::BackgroundWork::waitUntilIdle(5);
    toolkit::MainQueuePump::uninstall();
    return status;
}
