#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "app/product/PushProductViewController.h"
#include "app/seams/ContactSelection.h"
#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/SingleChatImageCellDelegate.h"
#include "chat/base/SingleChatVoiceCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/single/KXDisplayImage.h"
#include "general/markup/TextLayoutCache.h"
#include "input/bar/IMTextBarDelegate.h"
#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/lists/TableViewDataSource.h"

#include "base/Clock.h"
#include "base/Notification.h"

#include <QPointer>
#include <QFont>
#include <QRectF>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChatNewMessageToast;
class IMTextBar;
class JoinShareView;
class KeptChatLayouts;
class KX_IMManager;
class MsgCellClass;
class PullRefreshHeaderView;
class QLabel;
class RemoteAudioPlayer;
class VoiceRecordingView;
class VoiceTimeRemindView;
class ZarvoMsgBaloonBaseCell;
namespace toolkit {
class ImageView;
class TableView;
}  // namespace toolkit

// The screen of one conversation with one user: it lists the conversation's
// messages from the store, pages back through history, appends what
// arrives, sends every kind of message through the input bar and its "+"
// panel, and keeps rows in step with receipts, failures, revokes,
// burn-after-read destruction and live location sharing.
//
// One class, defined across sources by concern:
//   ImChatVC.cpp               loading, layout, observers, typing, presence,
//                              background, the input bar, leaving
//   ImChatVCHistory.cpp        first and older pages, read marks, arriving
//                              rows, scrolling, the keyboard
//   ImChatVCRows.cpp           row heights, cells, layouts, the photo index
//   ImChatVCSend.cpp           sending every kind of message
//   ImChatVCActions.cpp        receipts, resend, delete, revoke, forward,
//                              burn-after-read, row taps, full-screen reading
//   ImChatVCPlus.cpp           the "+" panel's actions
//   ImChatVCShareLocation.cpp  the live-location bar
//   ImChatVCVoice.cpp          voice playback and the recording overlays
//
// Main thread only; the IM manager's completions arrive on the main queue.
class ImChatVC : public ZarvoViewController,
                 public toolkit::TableViewDataSource,
                 public toolkit::TableViewDelegate,
                 public IMTextBarDelegate,
                 public SingleChatCellDelegate,
                 public SingleChatVoiceCellDelegate,
                 public SingleChatImageCellDelegate,
                 public ZarvoMsgBaloonBaseCellDelegate,
                 public ContactSelectionViewControllerDelegate,
                 public PushProductViewControllerDelegate,
                 public toolkit::AlertViewDelegate,
                 public toolkit::ActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // The tag of the resend alert.
    static constexpr int kResendAlertTag = 10000;
    static constexpr double kTypingSeconds = 5.0;
    static constexpr double kPresenceSeconds = 120.0;
    static constexpr double kScrollCheckDistance = 250;
    static constexpr const char* kTypingTitle = "对方正在输入...";

    explicit ImChatVC(QWidget* parent = nullptr);
    ~ImChatVC() override;

    // Set by the opener before the view loads.
    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& jid) { userId_ = jid; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name);
    const std::string& stype() const { return stype_; }
    void setStype(const std::string& kind) { stype_ = kind; }

    // The screen made ahead of any request: its views, and cells of the
    // common kinds (plain text, voice) of both directions in the table's
    // spare pool, which a first page takes instead of building its own. Until
    // it loads, its input bar hears nothing meant for the bar in use. The
    // conversation (title, kept input, first page) is bound when it loads.
    void prepareAhead();
    static constexpr int kStockedTextCells = 6;

    // ---- what tests and openers read ----
    const std::vector<MessagePtr>& messageList() const { return messageList_; }
    toolkit::TableView* tableView() const { return table_; }
    IMTextBar* textBar() const { return textBar_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    ChatNewMessageToast* toast() const { return toast_; }
    JoinShareView* joinShareView() const { return joinShareView_; }
    toolkit::ViewController* shareLocationScreen() const { return shareScreen_; }
    const std::optional<std::string>& shareLocationId() const { return shareId_; }
    VoiceRecordingView* recordingView() const { return recordingView_; }
    VoiceTimeRemindView* remindView() const { return remindView_; }
    toolkit::ImageView* chatBackgroundView() const { return bgImageView_; }
    PullRefreshHeaderView* refreshHeader() const { return refreshHeader_; }
    RemoteAudioPlayer* voicePlayer() const { return player_.get(); }
    const std::optional<std::string>& playingMsgId() const { return playingMsgId_; }
    bool isLoadingOlderPage() const { return loadingOlder_; }
    bool isLoadingNewestPage() const { return pageLoading_; }
    const std::map<int, std::vector<KXDisplayImage>>& photoIndex() const { return photoIndex_; }
    TextCellCachePtr textCacheFor(const Message& message);
    // How many message texts this screen has laid out.
    size_t textLayoutCount() const { return layoutCache_.layoutCount(); }
    // Takes the laid-out texts `keeper` kept of this conversation (the user
    // id is set first) and gives this screen's to it when the screen goes.
    void keepLayoutsWith(const std::shared_ptr<KeptChatLayouts>& keeper);

    // ---- history, paging and scrolling ----
    void loadData();
    // The pull-to-refresh trigger: the next older page (ignored while one loads).
    void loadOlderPage();
    void markReadedForMsgList(const std::vector<MessagePtr>& messages);
    void scrollToBottomWithCheck(bool check);
    void scrollToBottom_tableView();
    void showPopView();
    void hidePopView();
    // An image handed in before the first page (sent once it is loaded).
    void willSendImageData(const std::string& imageData);

    // ---- rows ----
    void addImageToImageList();
    void displayImage(int row, const QPointF& pointInLabel);

    // ---- sending (IMTextBarDelegate and the composing screens) ----
    void sendText(const std::string& text) override;
    void emptyText(const std::string& tip) override {}
    void sendImageUrl(const std::string& url) override;
    void sendImageData(const std::optional<std::string>& imageData) override;
    void sendVideoPath(const std::string& videoPath, const QImage& thumbImage, const std::string& fileSizeStr,
                       double videoDuration) override;
    void sendVoiceUrl(const std::optional<std::string>& voiceUrl, int duration, const std::string& smallData,
                      const std::string& fileName, const std::string& filePath) override;
    void sendMessage(const std::string& text, const std::string& extendInfo, int32_t messageType) override;
    void sendTyping() override;
    void setKeyBoardHeight(double height, bool scrollToBottom) override;
    void beginDoVoiceRecord() override;
    void updateVoiceViewHeightInVCWithPower(float power) override;
    void voiceRecordWillFinishedIsTrue(bool isTrue, bool cancelByUser) override;
    void voiceMaybeCancelWithState(int state) override;
    // PushProductViewControllerDelegate.
    void sendProductInfoStr(const std::string& productInfo, const std::string& productDetailUrl) override;

    // ---- actions ----
    void processEvent(int32_t event, const MessagePtr& message) override;
    void reSendMsg();
    void removeFailedMsg();
    void browserMessage(const MessagePtr& message, const TextCellCachePtr& cache) override;
    void onCardClick();
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) override;
    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& actionSheet, int buttonIndex) override;
    // The "+" panel's item (kExpandViewItemHandleNotification).
    void expandItemHandle(int itemType);
    // The user list's choice (card or chat transfer).
    void selectContactWithJid(const std::string& jid);

    // ---- live location ----
    void initJoinShareView();
    void onJoinShareViewClick();
    void shareLocationCancelBtnHandle();
    void shareLocationJoinBtnHandle();

    // ---- voice (SingleChatVoiceCellDelegate) ----
    bool playingVoiceWithMsgId(const std::string& messageId) override;
    void playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                        const std::string& filePath) override;
    void playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                   const std::string& fileName, const std::string& voiceUrl) override;
    int playCurrentTime() override;
    double getCurrentDownloadProgress() override;

    // ---- cells (SingleChatCellDelegate) ----
    void updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) override;
    void refreshTableViewCell(toolkit::TableViewCell* cell) override;
    void refreshCellForMsg(const MessagePtr& message) override;

    // ---- table ----
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void willDisplayCell(toolkit::TableView& tableView, toolkit::TableViewCell* cell,
                         const toolkit::IndexPath& indexPath) override;
    void scrollViewDidScroll(toolkit::TableView& tableView) override;

    // ---- leaving ----
    void selfPopedViewController() override;
    void goBack();
    // Reapplies the chat background (after the chooser's choice).
    void refreshChatBGImageView();

protected:
    // The touch watcher: a press outside the input bar puts the bar down and
    // drops bubble highlights (the press still reaches what it hit).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    struct VoiceRelay;

    // Loading (ImChatVC.cpp).
    // The views, which do not depend on the conversation (once only).
    void prepareViews();
    // Title, draft, observers, background, live location and the first page.
    void bindConversation();
    void buildTitleView();
    void buildTable();
    void observeNotifications();
    void initTextbar();
    void onTyping(const base::Notification& note);
    // Keeps the input bar's text and items as this chat's draft.
    void storeDraft();
    void stopObservingQuit();
    void refreshPresence();
    void showBackgroundEasterEgg();
    std::shared_ptr<KX_IMManager> im() const;

    // History (ImChatVCHistory.cpp).
    void updateMessageList(const base::Notification& note);
    // The history sync stored messages of this conversation: the newest page
    // is read again, so what came only that way is shown too.
    void updateHistoryMessageList(const base::Notification& note);
    // Rows that arrived since the last turn of the main queue go in
    // together, a bounded batch per task unless `all`.
    void flushArrivals(bool all);
    void queueArrivals();
    // Takes away the last row when it is a time row and `next`, coming after
    // it, is one too.
    void dropTimeRowOverNothing(const Message& next);
    // Opening a conversation: the newest page, as loadData reads it, then the
    // peer's card (for the line under the title), both off the main thread
    // in one task.
    void loadPeerCardAndData();
    // Starts a page read: `request` asks for the newest page with the
    // completion it is given.
    using PageAnswer = std::function<void(std::vector<MessagePtr>)>;
    void requestNewestPage(const std::function<void(PageAnswer)>& request);
    void pageLoaded(std::vector<MessagePtr> page);
    void clearUnreadInBackground();
    void olderPageLoaded(std::vector<MessagePtr> page);
    // Appends a row, reloads, rebuilds the photo index and scrolls with check.
    void showNewRow(const MessagePtr& message);
    // The table's frame for the reported keyboard height, its bottom never
    // below the input bar's top edge (plus the usual overlap).
    void keepTableAboveBar();

    // Rows (ImChatVCRows.cpp).
    // How a row is drawn: its type after the in-memory rewrites of notes and
    // product cards, and whether a registered cell draws it.
    int32_t effectiveType(const MessagePtr& message);
    toolkit::TableViewCell* textCell(toolkit::TableView& tableView, const MessagePtr& message, int row);
    static QString textCellIdentifier(bool pictures, int32_t direction);
    static QString messageCellIdentifier(int32_t type, int32_t direction);
    void stockCommonCells();
    ZarvoMsgBaloonBaseCell* makeMessageCell(const MsgCellClass& cls, const QString& identifier);
    std::optional<std::string> rowFallbackText(const Message& message) const;
    // The text a text row shows for a message: its body, or for a type this
    // program does not draw its list text.
    std::string rowText(const Message& message) const;
    // The chat's text font, read from the settings when the screen loads a
    // page or appears (not at every row).
    const QFont& textFont() const { return textFont_; }
    // Also sets the height the table holds for rows not measured yet.
    void readTextFont();
    // The row of a one-line text in the current font size (laid out once a
    // process per size, outside the screen's text layouts).
    static double oneLineTextRowHeight();
    int rowOfMessageId(const std::string& messageId) const;

    // Sending (ImChatVCSend.cpp).
    MessagePtr createMessage(const std::string& text, const std::optional<std::string>& extendInfo, int32_t type);
    bool burnModeOn() const;
    bool isTopChatScreen() const;
    void sendPicture(const std::string& imageData);
    void onCollectionEmotion(const base::Notification& note);
    void onRedPack(const base::Notification& note);

    // Actions (ImChatVCActions.cpp).
    void onSendReceipt(const base::Notification& note, bool failed);
    void onResendAsked(const base::Notification& note);
    // The text and extend information a failed message goes out with again.
    // Nothing when it cannot be made again (the row then stays as it is).
    std::optional<std::pair<std::string, std::string>> resendParts(const Message& message);
    void deleteMessage(const MessagePtr& message);
    void revokeMessage(const MessagePtr& message);
    void forwardMessage(const MessagePtr& message);
    void onPeerRevoke(const base::Notification& note);
    void onBurnDestruction(const base::Notification& note);
    void openPaymentPage(const MessagePtr& message);
    void presentModally(toolkit::ViewController* screen, bool inNavigation);
    // The full-screen wrapper of the photo browser and the viewers.
    void presentFullScreen(toolkit::ViewController* screen);

    // Live location (ImChatVCShareLocation.cpp).
    void onBeginShareLocation(const base::Notification& note);
    void onEndShareLocation(const base::Notification& note);
    bool shareHasParticipants(const std::string& shareId) const;
    std::string starterName() const;
    void openShareScreen(const std::string& shareId, bool reuse);
    void onShareInvitationTapped(const MessagePtr& message);

    // Voice (ImChatVCVoice.cpp).
    void buildVoice();
    void voiceDidStart();
    void voiceDidFinish();
    // A voice that could not be played (no sound device, a broken file, a
    // failed download) stops showing as playing; without a device it says so.
    void voiceDidFail();
    void voiceDownloadProgress(double progress);
    void postPlayProcess();
    void stopVoice();

    std::string userId_;
    std::string name_;
    std::string stype_ = "Chat";

    std::vector<MessagePtr> messageList_;
    TextLayoutCache layoutCache_;
    std::weak_ptr<KeptChatLayouts> layoutKeeper_;
    QFont textFont_;
    std::map<int, std::vector<KXDisplayImage>> photoIndex_;
    bool loadingOlder_ = false;
    uint64_t pageGeneration_ = 0;
    std::vector<MessagePtr> arrivals_;
    std::vector<std::string> readTagsToStore_;
    bool arrivalsQueued_ = false;
    bool firstPageLoaded_ = false;
    // Bound in this push: the text font was read with the page's request.
    bool boundForAppearance_ = false;
    // The presence check waits for the paint of the page on its way.
    bool presenceAfterPage_ = false;
    // The newest page is on its way: arrivals wait for it (it may hold them).
    bool pageLoading_ = false;
    std::optional<std::string> pendingImageData_;

    // Voice.
    std::optional<std::string> playingMsgId_;
    double downloadProgress_ = 1;
    std::unique_ptr<RemoteAudioPlayer> player_;
    std::shared_ptr<VoiceRelay> voiceRelay_;
    base::TimerId playTick_ = 0;

    // Actions and the "+" panel.
    MessagePtr resendCandidate_;
    std::string transferReason_;
    bool inputPopShown_ = false;
    int plusActionKind_ = 0;
    QPointer<toolkit::ViewController> userPicker_;
    std::unique_ptr<ContactSelection> forwardPicker_;

    // Live location.
    QPointer<toolkit::ViewController> shareScreen_;
    std::string shareScreenId_;
    JoinShareView* joinShareView_ = nullptr;
    std::optional<std::string> shareId_;
    std::optional<std::string> shareFromId_;

    // Frames as laid out at load; the keyboard moves start from them.
    QRectF rootFrame_;
    QRectF tableFrame_;
    double keyboardHeight_ = 0;
    uint64_t tableAnimation_ = 0;
    bool barPlaced_ = false;

    toolkit::TableView* table_ = nullptr;
    PullRefreshHeaderView* refreshHeader_ = nullptr;
    IMTextBar* textBar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    toolkit::ImageView* headImageView_ = nullptr;
    toolkit::ImageView* bgImageView_ = nullptr;
    VoiceRecordingView* recordingView_ = nullptr;
    VoiceTimeRemindView* remindView_ = nullptr;
    ChatNewMessageToast* toast_ = nullptr;
    bool online_ = false;
    bool viewsPrepared_ = false;
    // The application's quit, heard while the conversation is open (0: not).
    int quitObserver_ = 0;
    const void* lastPress_ = nullptr;
    uint64_t lastPressTime_ = 0;
};
