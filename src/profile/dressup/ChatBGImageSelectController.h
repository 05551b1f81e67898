#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

#include <QImage>
#include <QPointer>

#include <string>

class QPushButton;
class ChatBGImageSelectController;
namespace toolkit {
class ImageView;
class NavigationController;
class TableView;
}

class ChatBGImageSelectControllerDelegate {
public:
    virtual ~ChatBGImageSelectControllerDelegate() = default;
    // A choice was applied: the chat reloads its background.
    virtual void ChatBGImageDidSelected(ChatBGImageSelectController& chooser) = 0;
};

// The chat background chooser: a built-in picture, a photo from the photos
// library or a new one from the camera (where there is one), previewed behind the list and applied
// when the chooser closes: to its chat, to the shared picture (from the
// menu, userID "Common"), or, with the scope button, to every chat.
class ChatBGImageSelectController : public ZarvoViewController,
                                    public toolkit::TableViewDataSource,
                                    public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    explicit ChatBGImageSelectController(const QImage& currentBGImage, QWidget* parent = nullptr);

    void setUserID(const std::string& userId) { userID_ = userId; }
    const std::string& userID() const { return userID_; }
    void setIsFromChat(bool fromChat) { isFromChat_ = fromChat; }
    // Not retained; `guard`, when given, is the delegate's object.
    void setDelegate(ChatBGImageSelectControllerDelegate* delegate, QObject* guard = nullptr);

    // Applies a picture (or none) to the chosen chats, as closing does.
    void saveChatBGImage(const QImage& picture);
    // The confirmation message of the scope button in its state.
    static QString scopeMessage(bool selected, bool fromChat);

    void onScopeClick();
    // A photo from the picker or the camera, previewed on `navigation`.
    void onPickedPicture(const QImage& picture, toolkit::NavigationController* navigation);
    void openAlbum();
    void openCamera();
    void openDefaults();

    QImage previewImage() const;
    bool useForAllUser() const { return useForAllUser_; }
    bool canSave() const { return canSave_; }
    QPushButton* scopeButton() const { return userSelectBtn_; }
    toolkit::TableView* tableView() const { return mainTableView_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void updateScopeTitle();
    void previewPicked(const QImage& picture);

    QImage currentBGImage_;
    std::string userID_;
    bool isFromChat_ = false;
    ChatBGImageSelectControllerDelegate* delegate_ = nullptr;
    QPointer<QObject> guard_;
    bool guarded_ = false;
    toolkit::ImageView* chatBGImageView_ = nullptr;
    toolkit::TableView* mainTableView_ = nullptr;
    QPushButton* userSelectBtn_ = nullptr;
    bool useForAllUser_ = false;
    bool canSave_ = true;
};
