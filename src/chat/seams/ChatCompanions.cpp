/*
 * Routes each request for a companion screen or view through the installed maker when its slot in
 * the static Makers is set, and otherwise builds the default: a placeholder screen, the contacts
 * picker, the chat photo browser, the location screens, the input dialog or the sticker editor.
 * The two relay structs turn the picker's and the dialog's delegate interfaces into plain
 * callbacks and are parented to the object they serve, so Qt deletes them with it. reset() empties
 * every slot at once.
 */
#include "chat/seams/ChatCompanions.h"

#include "chat/location/screens/ShareLocationViewController.h"
#include "chat/location/screens/UserLocationViewController.h"
#include "chat/viewers/ChatPhotoBrowserVC.h"

#include "app/seams/ContactsScreens.h"
#include "app/seams/PlaceholderScreen.h"
#include "input/dialogs/InputPopView.h"
#include "input/dialogs/InputPopViewDelegate.h"
#include "input/stickereditor/CollectionEmotionEditorViewController.h"

#include "toolkit/screens/ViewController.h"

#include <QObject>

#include <memory>

namespace {

// Builds a PlaceholderScreen from a class name and a screen title, both given as UTF-8.
toolkit::ViewController* placeholder(const char* kind, const char* title) {
    return new PlaceholderScreen(QString::fromUtf8(kind), QString::fromUtf8(title));
}

// Hands the input dialog's outcome to the caller's functions; a child of the
// dialog, so it goes with it.
struct ChatTextDialogRelay : QObject, InputPopViewDelegate {
    // The dialog is the relay's QObject parent, so deleting the dialog deletes the relay and its
    // callbacks.
    ChatTextDialogRelay(InputPopView* view, std::function<void(const std::string&)> back, std::function<void()> cancel)
        : QObject(view), back_(std::move(back)), cancel_(std::move(cancel)) {}
    void inputPopViewWillBackWithText(InputPopView*, const std::string& text) override {
        // Either callback may be empty; an empty one is skipped.
        if (back_) back_(text);
    }
    void cancelForInputPopView(InputPopView*) override {
        if (cancel_) cancel_();
    }
    std::function<void(const std::string&)> back_;
    std::function<void()> cancel_;
};

// Hands the contact picker's choice to the caller's function; a child of the
// picker, so it goes with it.
struct ChatUserPickerRelay : QObject, UserListVCDelegate {
    // Made with a null parent when the picker does not exist yet; the caller parents it
    // afterwards.
    ChatUserPickerRelay(QObject* picker, std::function<void(const std::string&)> chosen)
        : QObject(picker), chosen_(std::move(chosen)) {}
    void selectContactWithJid(const std::string& jid) override {
        if (chosen_) chosen_(jid);
    }
    std::function<void(const std::string&)> chosen_;
};

}  // namespace

ChatCompanions::Makers& ChatCompanions::makers() {
    // A function-local static: made on first use and the same object for every caller.
    static Makers installed;
    return installed;
}

// Assigning a default-constructed Makers empties all nine slots, so each call takes its default
// again.
void ChatCompanions::reset() { makers() = Makers{}; }

toolkit::ViewController* ChatCompanions::makeUserPicker(std::function<void(const std::string&)> chosen,
                                                        bool isTransfer) {
    if (makers().userPicker) return makers().userPicker(std::move(chosen), isTransfer);
    // The contacts layer's organisation-tree picker (its placeholder until
    // that layer is installed).
    auto relay = std::make_unique<ChatUserPickerRelay>(nullptr, std::move(chosen));
    toolkit::ViewController* picker = ContactsScreens::shared().makeUserListVC(relay.get(), isTransfer);
    // release() gives up the unique_ptr's ownership, and the picker becomes the relay's parent,
    // deleting it with itself.
    relay.release()->setParent(picker);
    return picker;
}

toolkit::ViewController* ChatCompanions::makeBackgroundChooser(const QImage& current, const std::string& userId,
                                                               std::function<void()> didSelect, bool fromChat) {
    if (makers().backgroundChooser) return makers().backgroundChooser(current, userId, std::move(didSelect), fromChat);
    return placeholder("ChatBGImageSelectController", "聊天背景");
}

toolkit::ViewController* ChatCompanions::makeFileList(const std::string& userId, bool isSelect, int messageSaveType) {
    if (makers().fileList) return makers().fileList(userId, isSelect, messageSaveType);
    return placeholder("FileManagerViewController", "我的文件");
}

toolkit::ViewController* ChatCompanions::makePhotoBrowser(std::vector<BrowserPhoto> photos, int currentIndex,
                                                         std::function<void()> onFinish) {
    if (makers().photoBrowser) return makers().photoBrowser(std::move(photos), currentIndex, std::move(onFinish));
    // The default browser gets the photos and starting index; the finish callback is passed on
    // even when empty.
    auto* browser = new ChatPhotoBrowserVC(std::move(photos), currentIndex);
    browser->setOnFinish(std::move(onFinish));
    return browser;
}

toolkit::ViewController* ChatCompanions::makeLocationSender(ZarvoMsgBaseVCDelegate* delegate) {
    if (makers().locationSender) return makers().locationSender(delegate);
    // The picker in send mode: the chosen place comes back to the chat as a
    // location message through the delegate.
    auto* picker = new UserLocationViewController;
    // The delegate is the chat that receives the chosen place.
    picker->setDelegate(delegate);
    return picker;
}

toolkit::ViewController* ChatCompanions::makeShareLocation(const std::string& userId,
                                                           const std::string& shareLocationId) {
    if (makers().shareLocation) return makers().shareLocation(userId, shareLocationId);
    // Without a share id the screen starts a share, with one it joins it.
    auto* share = new ShareLocationViewController;
    share->setUserId(userId);
    share->setShareLocationId(shareLocationId);
    return share;
}

void ChatCompanions::showTextDialog(QWidget* host, const QString& title, std::function<void(const std::string&)> back,
                                    std::function<void()> cancel) {
    if (makers().textDialog) {
        makers().textDialog(host, title, std::move(back), std::move(cancel));
        return;
    }
    // The input layer's text dialog over the host.
    if (!host) {
        if (cancel) cancel();
        return;
    }
    auto* dialog = new InputPopView;
    dialog->setTitle(title);
    // The relay is the dialog's delegate and its child object, so the dialog owns it.
    dialog->setDelegate(new ChatTextDialogRelay(dialog, std::move(back), std::move(cancel)));
    dialog->showInView(host);
}

toolkit::ViewController* ChatCompanions::makeStickerEditor() {
    if (makers().stickerEditor) return makers().stickerEditor();
    return new CollectionEmotionEditorViewController;
}

void ChatCompanions::playKeywordAnimation(toolkit::TableView* table, int rowCount, const std::string& text) {
    // With no maker installed nothing stands in: the call does nothing.
    if (makers().keywordAnimation) makers().keywordAnimation(table, rowCount, text);
}
