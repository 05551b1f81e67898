/*
 * Registers the profile subsystem with the rest of the program. install() puts an instance behind
 * the ProfileScreens seam and fills two chat companion makers: one builds the file manager screen,
 * the other builds the chat background chooser. The tab makers build the explore and me views and
 * hand each the main controller as its root. Every maker returns a newly made screen and keeps no
 * pointer to it.
 */
#include "profile/ZarvoProfileScreens.h"

#include "profile/dressup/ChatBGImageSelectController.h"
#include "profile/explore/ExploreView.h"
#include "profile/files/FileManagerViewController.h"
#include "profile/me/MySelfView.h"

#include "chat/seams/ChatCompanions.h"

#include "toolkit/core/Screen.h"

#include <QObject>

namespace {

// Tells the chat that opened the background chooser about a choice; a child
// of the chooser, so it goes with it.
class ChatBackgroundRelay : public QObject, public ChatBGImageSelectControllerDelegate {
public:
    // Parented to the chooser, so Qt deletes the relay along with it. The callback may be empty,
    // which the handler checks.
    ChatBackgroundRelay(ChatBGImageSelectController* chooser, std::function<void()> didSelect)
        : QObject(chooser), didSelect_(std::move(didSelect)) {}
    void ChatBGImageDidSelected(ChatBGImageSelectController&) override {
        if (didSelect_) didSelect_();
    }

private:
    std::function<void()> didSelect_;
};

}  // namespace

void ZarvoProfileScreens::install()
{
    // Until install() runs, neither the seam nor these two chat makers lead to the profile
    // screens.
    ProfileScreens::install(std::make_unique<ZarvoProfileScreens>());
    ChatCompanions::Makers& chat = ChatCompanions::makers();
    chat.fileList = [](const std::string& userId, bool isSelect, int messageSaveType) -> toolkit::ViewController* {
        auto* files = new FileManagerViewController;
        files->setIsSelect(isSelect);
        files->setUserId(userId);
        files->setMessageSaveType(messageSaveType);
        return files;
    };
    chat.backgroundChooser = [](const QImage& current, const std::string& userId, std::function<void()> didSelect,
                                bool fromChat) -> toolkit::ViewController* {
        auto* chooser = new ChatBGImageSelectController(current);
        chooser->setUserID(userId);
        chooser->setIsFromChat(fromChat);
        // The relay serves as both the delegate and the QObject passed with it; as the chooser's
        // child it needs no other owner.
        auto* relay = new ChatBackgroundRelay(chooser, std::move(didSelect));
        chooser->setDelegate(relay, relay);
        return chooser;
    };
}

MainTabView* ZarvoProfileScreens::makeExploreView(ZarvoMainVC* root)
{
    auto* view = new ExploreView;
    view->setRootViewController(root);
    return view;
}

MainTabView* ZarvoProfileScreens::makeMySelfView(ZarvoMainVC* root)
{
    auto* view = new MySelfView;
    view->setRootViewController(root);
    return view;
}
