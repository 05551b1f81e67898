#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/SingleChatVoiceCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/notices/NoticeCellDelegate.h"
#include "chat/single/KXDisplayImage.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/lists/TableViewDataSource.h"

#include "base/Notification.h"

#include <QPointer>
#include <QPointF>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChatTextCell;
class QLabel;
class RemoteAudioPlayer;
class TextCellClass;
namespace toolkit {
class ImageView;
class TableView;
}

// The system-notice screen: one system conversation (chat type 3: notices,
// order notifications, the announcements of "rbt-notice") as a read-only
// chat, with the chat's cells, paging, pictures, voice, copy, forward and
// delete, and no input bar.
//
// How the conversation list opens it (after clearing the unread count):
//
//     auto* notices = new ImSystemVC;
//     notices->setUserId(jid);
//     notices->setName(title);       // "公告通知" for "rbt-notice...", else "系统消息"
//     notices->setTitle(title);
//     navigationController->pushViewController(notices, true);
//
// Older messages load when the list is pulled (scrolled) past its top.
class ImSystemVC : public ZarvoViewController,
                   public toolkit::TableViewDataSource,
                   public toolkit::TableViewDelegate,
                   public ZarvoMsgBaloonBaseCellDelegate,
                   public SingleChatCellDelegate,
                   public SingleChatVoiceCellDelegate,
                   public NoticeCellDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int32_t kNoticeType = 0x8000000;
    static constexpr int32_t kOrderNotifyType = 0x10000000;
    static constexpr double kNearEnd = 250;

    explicit ImSystemVC(QWidget* parent = nullptr);
    ~ImSystemVC() override;

    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The text cell class to use instead of the catalogue's (tests).
    void setTextCellClass(std::shared_ptr<const TextCellClass> cls) { textCellClass_ = std::move(cls); }

    // The rows and what was made of them, for the chat's delegates and tests.
    const std::vector<MessagePtr>& rows() const { return rows_; }
    const std::map<int, KXDisplayImage>& pictures() const { return pictures_; }
    toolkit::TableView* tableView() const { return table_; }
    toolkit::ImageView* headerImageView() const { return headerImage_; }
    QWidget* newMessageToast() const { return toast_; }
    bool isLoadingOlder() const { return loadingOlder_; }

    // Pulled past the top: the page before the rows shown.
    void loadOlderMessages();
    // A tap on a picture bubble of row `row` at a point of its text label.
    void displayImage(int row, const QPointF& pointInLabel);

    // ZarvoMsgBaloonBaseCellDelegate / SingleChatCellDelegate
    void processEvent(int32_t event, const MessagePtr& message) override;
    void updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) override;
    void refreshTableViewCell(toolkit::TableViewCell* cell) override;
    void refreshCellForMsg(const MessagePtr& message) override;
    // NoticeCellDelegate
    void openWebUrl(const std::string& url) override;
    // SingleChatVoiceCellDelegate
    bool playingVoiceWithMsgId(const std::string& messageId) override;
    void playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                        const std::string& filePath) override;
    void playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                   const std::string& fileName, const std::string& voiceUrl) override;
    int playCurrentTime() override;
    double getCurrentDownloadProgress() override;
    const std::optional<std::string>& playingId() const { return playingId_; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void scrollViewDidScroll(toolkit::TableView& tableView) override;

    void selfPopedViewController() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PlayerEvents;
    void loadFirstPage();
    void messageUpdate(const base::Notification& note);
    void scrollToBottom(bool animated);
    void scrollToBottomWithCheck();
    void buildPictureList();
    TextCellCachePtr layoutFor(const MessagePtr& message);
    std::shared_ptr<const TextCellClass> textClass() const;
    ChatTextCell* textCell(toolkit::TableView& table, const MessagePtr& message, int row);
    toolkit::TableViewCell* plainTextRow(toolkit::TableView& table, const MessagePtr& message);
    void showToast(bool shown);
    // Player events.
    void playerStarted();
    void playerFinished();
    void playerProgress(float progress);
    void reportPlayProgress();

    std::string userId_;
    QString name_;
    std::vector<MessagePtr> rows_;
    std::map<std::string, TextCellCachePtr> layouts_;
    std::map<int, KXDisplayImage> pictures_;
    toolkit::TableView* table_ = nullptr;
    toolkit::ImageView* headerImage_ = nullptr;
    QWidget* toast_ = nullptr;
    std::shared_ptr<const TextCellClass> textCellClass_;
    std::unique_ptr<RemoteAudioPlayer> player_;
    std::shared_ptr<PlayerEvents> playerEvents_;
    std::optional<std::string> playingId_;
    double downloadProgress_ = 1;
    bool loadingOlder_ = false;
    bool atTop_ = true;
    QPointF savedOffset_;
};
