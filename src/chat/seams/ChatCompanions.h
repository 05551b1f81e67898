#pragma once
#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class ZarvoMsgBaseVCDelegate;
class QWidget;
namespace toolkit {
class TableView;
class ViewController;
}  // namespace toolkit

// The screens and views the chat screens open that other subsystems build:
// the contacts' user picker, the profile's chat background chooser and file
// list, and the group chat's keyword emoticon animation; until one is
// installed a placeholder screen (or nothing for the animation) stands in.
// The slots for screens built already are open for other screens too;
// without one the built ones take them: the location picker in send mode,
// the live-location share screen, ChatPhotoBrowserVC, and the input layer's
// text dialog (InputPopView) and favourite-sticker editor. Main thread.
class ChatCompanions {
public:
    // One picture of the photo browser: an address to fetch, or a picture.
    struct BrowserPhoto {
        std::string url;
        QImage image;
    };

    using UserPicker = std::function<toolkit::ViewController*(std::function<void(const std::string& jid)> chosen,
                                                              bool isTransfer)>;
    using BackgroundChooser = std::function<toolkit::ViewController*(
        const QImage& current, const std::string& userId, std::function<void()> didSelect, bool fromChat)>;
    using FileList =
        std::function<toolkit::ViewController*(const std::string& userId, bool isSelect, int messageSaveType)>;
    // `onFinish`, when given, hears that the user closed the browser, and the
    // presenter dismisses it; without one the browser dismisses itself.
    using PhotoBrowser = std::function<toolkit::ViewController*(std::vector<BrowserPhoto> photos, int currentIndex,
                                                                std::function<void()> onFinish)>;
    using LocationSender = std::function<toolkit::ViewController*(ZarvoMsgBaseVCDelegate* delegate)>;
    using ShareLocation =
        std::function<toolkit::ViewController*(const std::string& userId, const std::string& shareLocationId)>;
    // Shows the text input dialog in `host`; `back` hears the typed text,
    // `cancel` a cancel.
    using TextDialog = std::function<void(QWidget* host, const QString& title,
                                          std::function<void(const std::string& text)> back, std::function<void()> cancel)>;
    using StickerEditor = std::function<toolkit::ViewController*()>;
    // The keyword emoticon animation over a chat table for a text.
    using KeywordAnimation = std::function<void(toolkit::TableView* table, int rowCount, const std::string& text)>;

    struct Makers {
        UserPicker userPicker;
        BackgroundChooser backgroundChooser;
        FileList fileList;
        PhotoBrowser photoBrowser;
        LocationSender locationSender;
        ShareLocation shareLocation;
        TextDialog textDialog;
        StickerEditor stickerEditor;
        KeywordAnimation keywordAnimation;
    };

    ChatCompanions() = delete;

    // The installed makers; a subsystem sets its slots at start-up (an empty
    // slot takes the stand-in).
    static Makers& makers();
    // Every slot back to its stand-in.
    static void reset();

    static toolkit::ViewController* makeUserPicker(std::function<void(const std::string& jid)> chosen, bool isTransfer);
    static toolkit::ViewController* makeBackgroundChooser(const QImage& current, const std::string& userId,
                                                          std::function<void()> didSelect, bool fromChat);
    static toolkit::ViewController* makeFileList(const std::string& userId, bool isSelect, int messageSaveType);
    static toolkit::ViewController* makePhotoBrowser(std::vector<BrowserPhoto> photos, int currentIndex,
                                                     std::function<void()> onFinish = {});
    static toolkit::ViewController* makeLocationSender(ZarvoMsgBaseVCDelegate* delegate);
    static toolkit::ViewController* makeShareLocation(const std::string& userId, const std::string& shareLocationId);
    static void showTextDialog(QWidget* host, const QString& title, std::function<void(const std::string& text)> back,
                               std::function<void()> cancel);
    static toolkit::ViewController* makeStickerEditor();
    static void playKeywordAnimation(toolkit::TableView* table, int rowCount, const std::string& text);
};
