#pragma once
#include "base/Value.h"
#include "general/controls/ProgressHUD.h"
#include "input/bar/JJTextViewDelegate.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CachingImageManager;
class CameraViewController;
class IMTextBarDelegate;
class IMTextBarExpandView;
class JJTextView;
class PagingScrollView;
struct PhotoAsset;
struct PickedMediaInfo;
class QLabel;
class RemoteAudioPlayer;
class QTextDocument;
class QTextDocumentFragment;
class StateButton;
class UIImagePickerBrowserVC;
class VoiceChatView;
class VoiceOperator;
class ZRPHImagePickerController;
namespace toolkit {
class AlertView;
class ImageView;
class ViewController;
}

// The input bar at the bottom of every chat screen: one view holding the
// input row (a growing text view between tool buttons) and, hanging below
// the row, the three panels the row opens in place of a keyboard: the
// hold-to-talk voice panel, the emoticon keyboard with its pack tabs and the
// "+" panel. It moves itself inside its host as the keyboard or a panel
// shows and tells the host how much room the table above must give up.
//
// On a desktop the keyboard is the physical one: it takes no room (its
// height is 0), the panels take the place a phone's keyboard would, Enter
// sends and Shift+Enter breaks the line.
//
// Set up in this order: construct with the frame (x 0, y = host height - 45,
// the host's width, 480 high: the panels hang below the row inside that
// height); set rootFrame, delegate, the flags, maxLine, expandViewType,
// groupID, the emoticon-choice block and colours; initUI(); then the send
// button's title, the text view's background and the unsent input
// (setAttributedTextWithItems), and add the bar to the host's view.
//
// Main thread only.
class IMTextBar : public QWidget, private JJTextViewDelegate {
    Q_OBJECT
public:
    // Notifications the bar observes and posts (object and meaning with each).
    // Object: the "+" item type as a number (4: the burn-after-read switch).
    static constexpr const char* kExpandViewItemHandleNotification = "kExpandViewItemHandleNotification";
    // Object: a nick name; the input becomes its text followed by "@" and the name.
    static constexpr const char* kATSomeOneNotifacation = "ATSomeOneNotifacation";
    // Posted once the emoticon keyboards are preloaded (object none).
    static constexpr const char* kPerloadEmotionsFinishNotification = "perloadEmotionsFinishNotification";
    // Object: "addCollectionEmotion" for the favourites page's add button,
    // else the full path of the tapped favourite sticker.
    static constexpr const char* kCollectionEmotionHandleNotification = "kCollectionEmotionHandleNotification";
    static constexpr const char* kAddCollectionEmotion = "addCollectionEmotion";
    // Application setting: "ON" while burn-after-read sending is on.
    static constexpr const char* kBurnAfterReadingStatusKey = "burnAfterReadingStatus";

    // initWithFrame: a white bar; voice, emoticons and "+" on, mentions off.
    explicit IMTextBar(const QRectF& frame, QWidget* parent = nullptr);
    ~IMTextBar() override;

    // ---- Configuration (before initUI) ----
    // The host; expected to be its screen (a toolkit::ViewController). Not owned.
    void setDelegate(IMTextBarDelegate* delegate);
    IMTextBarDelegate* delegate() const;
    // The delegate as a screen, when it is one.
    toolkit::ViewController* hostViewController() const;

    bool hasVoice() const { return hasVoice_; }
    void setHasVoice(bool on) { hasVoice_ = on; }
    bool hasExpandKeyboard() const { return hasExpandKeyboard_; }
    void setHasExpandKeyboard(bool on) { hasExpandKeyboard_ = on; }
    bool hasEomtion() const { return hasEomtion_; }
    void setHasEomtion(bool on) { hasEomtion_ = on; }
    // Typing "@" opens the member picker of groupID.
    bool hasAtFun() const { return hasAtFun_; }
    void setHasAtFun(bool on) { hasAtFun_ = on; }
    // A list button at the left end switches the host to its robot menu.
    bool hasShowActionButton() const { return hasShowActionButton_; }
    void setHasShowActionButton(bool on) { hasShowActionButton_ = on; }
    bool isRobotTextBar() const { return isRobotTextBar_; }
    void setIsRobotTextBar(bool on) { isRobotTextBar_ = on; }
    // Leaves out the 20-point allowance when a panel is open.
    bool removeStateBarHeight() const { return removeStateBarHeight_; }
    void setRemoveStateBarHeight(bool on) { removeStateBarHeight_ = on; }
    // The kind of "+" panel (one-to-one 4, group 2).
    unsigned expandViewType() const { return expandViewType_; }
    void setExpandViewType(unsigned type) { expandViewType_ = type; }
    unsigned maxLine() const { return maxLine_; }
    void setMaxLine(unsigned lines);
    const std::string& groupID() const { return groupID_; }
    void setGroupID(const std::string& groupJid) { groupID_ = groupJid; }
    // An input equal to the reply prefix is refused.
    const std::optional<std::string>& replyName() const { return replyName_; }
    void setReplyName(const std::optional<std::string>& name) { replyName_ = name; }
    // The host view's frame; empty or zero-high reads as the screen's bounds.
    QRectF rootFrame();
    void setRootFrame(const QRectF& frame);
    const std::string& currentPKId() const { return currentPKId_; }
    void setCurrentPKId(const std::string& pkId) { currentPKId_ = pkId; }
    toolkit::TextRange currentRange() const { return currentRange_; }
    void setCurrentRange(toolkit::TextRange range) { currentRange_ = range; }
    // The name of the recording in progress.
    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    // The recorder (made by initUI when the bar has voice).
    VoiceOperator* voiceOperator() const { return voiceOperator_.get(); }
    void setVoiceOperator(std::shared_ptr<VoiceOperator> voiceOperator);

    // ---- Appearance ----
    void setBackgroundImage(const QImage& image);
    void setTextViewBackgroundColor(const QColor& color);
    void setTextViewBackgroundImage(const QImage& image, const QMargins& capInsets = {});
    // A hairline along the bar's top edge.
    void setBorderColor(const QColor& color);
    void setTextViewPlaceholder(const QString& text);
    // The row has no send button (sending is by Enter and the emoticon
    // panel's send button): kept for hosts, no visible effect.
    void setSendButtonTitle(const QString& title, int state = 0);
    void setSendButtonBackgroundImage(const QImage& image, int state = 0);

    // Builds the row and the panels.
    void initUI();
    // A bar made ahead of its screen's use hears nothing meant for the bar
    // in use (mentions, the "+" panel's items) until it is turned back on.
    void setObservesNotifications(bool observes);
    bool observesNotifications() const { return observing_; }
    // Sets the bar's frame; the background fills it.
    void setFrame(const QRectF& frame);

    // ---- Keyboard and panels ----
    bool becomeFirstResponder();
    // The text view resigns; the bar drops to its resting place.
    bool resignFirstResponder();
    // YES engages the bar (keyboard); NO disengages it (keyboard and panels).
    void needFirstResponder(bool flag);
    // The keyboard's will-show and will-hide. On a desktop the text view's
    // focus brings them, with a keyboard 0 high at the bottom of the screen.
    void keyboardWillShow(const QRectF& endFrame, double duration);
    void keyboardWillHide();
    // The "+" button (hosts place pop-ups by it), or none.
    QWidget* exportExpandButton() const;

    // ---- The input (text model) ----
    toolkit::TextRange selectedRange() const;
    // The text view's attributed text.
    QTextDocument* getText() const;
    // The text view's plain text, each emoticon as its tip name ("[微笑]").
    QString plainText() const;
    // The mark-up text to send: every emoticon replaced by its emoticon object.
    std::string getSendAttributedText() const;
    // The unsent-input items of the current input.
    base::Value getAttributedTextItems() const;
    // Replaces the input by unsent-input items (anything but an array is
    // ignored; elements that are not strings are skipped).
    void setAttributedTextWithItems(const base::Value& items);
    // Inserts one emoticon of the pack currentPKId at the caret.
    void insertEmojiTextWithTipsName(const std::string& tipsName, const std::string& shortCut);
    void resetTextStyle();
    void setText(const QString& text);
    void setAttributedText(const QTextDocumentFragment& text);
    // Receives the shortcut of an emoticon chosen on the keyboard.
    void setSelectedEmotion(std::function<void(const std::string& shortCut)> block);
    // The emoticon keyboard's face and delete keys.
    void SendTheFaceStr(const std::string& faceStr, const std::string& packageId, bool isDelete);
    // The emoticon panel's send button.
    void SendTheContent();
    // Sends the input (Enter, the emoticon panel's send button).
    void sendButtonClick();

    // ---- State, for the host and tests ----
    bool isFirst() const { return isFirst_; }
    bool isExpand() const { return isExpand_; }
    bool isScrollToBottom() const { return isScrollToBottom_; }
    void setIsScrollToBottom(bool value) { isScrollToBottom_ = value; }
    QRectF keyboardFrame() const { return keyboardFrame_; }
    // The recording kept for the preview: "httpUrl", "timeCount",
    // "amrData", "fileName", "amrFilePath" (null before the first).
    const base::Value& currentVoiceInfo() const { return currentVoiceInfo_; }
    double keyboardDuration() const { return keyboardDuration_; }

    JJTextView* textView() const { return textView_; }
    QLabel* placeholderLabel() const { return placeholderLabel_; }
    StateButton* voiceButton() const { return voiceButton_; }
    StateButton* expandButton() const { return expandButton_; }
    StateButton* emotionButton() const { return emotionButton_; }
    StateButton* recordButton() const { return recordButton_; }
    StateButton* actionButton() const { return actionButton_; }
    // The burn-after-read marker, once the "+" panel's burn switch made it.
    StateButton* burnMarker() const { return burnMarker_; }
    VoiceChatView* voiceChatView() const;
    IMTextBarExpandView* expandView() const;
    // The emoticon panel, built on first use (null on a bar without one).
    QWidget* emotionContainer();
    toolkit::ImageView* textViewBackgroundView() const { return textViewBackground_; }

    // Fills the process-wide cache of emoticon keyboards, one per displayed
    // pack (the emoticon store calls it at start-up).
    static void preloadEmotions();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Relay;

    // Row and modes.
    void toolsBarBtnHandle(StateButton* button);
    void recordBtnHandle();
    void onShowActionBarClick();
    void showAction();
    void moveBarToY(double y, double duration);
    void reportHeight(double height);
    double panelY();
    QWidget* voiceOrTextView() const;
    void placePlaceholder();
    void textChanged();

    // JJTextViewDelegate.
    void textViewHeightChanged(JJTextView* textView, int change) override;
    bool textViewShouldChangeTextInRange(JJTextView* textView, toolkit::TextRange range,
                                         const QString& replacement) override;
    void textViewDidChange(JJTextView* textView) override;
    bool textViewShouldBeginEditing(JJTextView* textView) override;
    bool textViewShouldEndEditing(JJTextView* textView) override;
    void textViewDidBeginEditing(JJTextView* textView) override;
    void textViewDidEndEditing(JJTextView* textView) override;
    void setCurrentRangeForTextView(JJTextView* textView);

    // Panels (built by initUI).
    void buildVoicePanel();
    void buildExpandPanel();
    void buildEmotionPanel();
    void showEmotionPanel();
    void removeEmotionPanel();
    void segmentBtnDidClickedAtIndex(int index);
    void addEmoBtnHandle();
    void showExpandPanel();
    // Voice (the panel's statuses, the recorder's results, the preview).
    void voiceChatViewRecordingAtStatus(unsigned status);
    void voiceOperatorFinished(const std::optional<std::string>& path, const std::optional<std::string>& name,
                               double timeCount);
    void voiceConverted(unsigned status, double timeCount, const std::string& name, const std::string& amr,
                        const std::string& amrPath, const std::optional<std::string>& url);
    void sendKeptVoice();
    RemoteAudioPlayer* playCurrentVoice();
    void stopCurrentVoice();
    double getCurrentVoiceTimeout() const;
    void microphoneMissing(const std::string& message);

    // The "+" panel's album and camera (the media layer's screens), their
    // results and the burn-after-read marker.
    void expandViewItemChosen(int itemType);
    void onPhotoButtonClick();
    void onCamerButtonClick();
    void photosPicked(ZRPHImagePickerController& picker, const std::vector<std::shared_ptr<const PhotoAsset>>& assets);
    void pickedPhotoEdited(ZRPHImagePickerController& picker, const QImage& image);
    void cameraTook(CameraViewController& camera, const PickedMediaInfo& info);
    void takenPhotoConfirmed(UIImagePickerBrowserVC& browser);
    void imageResult(const QImage& image, int quality);
    void commonImageEnding();
    ProgressHUD* tipHUDWithText(const QString& text);
    void closeHUD();
    void compressMovie(toolkit::ViewController* camera, const std::string& movieUrl);
    void alertViewClicked(toolkit::AlertView& alert, int buttonIndex);

    // Triggers of the typed text.
    void presentMemberPicker();
    void presentHistoryList();
    void historyTextChosen(const std::string& text);
    void mentionChosen(const std::string& name);
    void deleteBackward();

    // Notifications.
    void observeNotifications();
    void atSomeOne(const std::string& name);
    void emotionListUpdate();
    void expandItemHandled(int itemType);

    IMTextBarDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    bool observing_ = false;

    bool hasVoice_ = true;
    bool hasExpandKeyboard_ = true;
    bool hasEomtion_ = true;
    bool hasAtFun_ = false;
    bool hasShowActionButton_ = false;
    bool isRobotTextBar_ = false;
    bool removeStateBarHeight_ = false;
    unsigned expandViewType_ = 0;
    unsigned maxLine_ = 0;
    std::string groupID_;
    std::optional<std::string> replyName_;
    QRectF rootFrame_;
    std::string currentPKId_;
    toolkit::TextRange currentRange_;
    std::string fileName_;
    std::shared_ptr<VoiceOperator> voiceOperator_;
    std::function<void(const std::string&)> selectedEmotion_;

    QRectF keyboardFrame_;
    double keyboardDuration_ = 0.3;
    bool isFirst_ = false;
    bool isExpand_ = false;
    bool isScrollToBottom_ = false;
    bool built_ = false;
    QColor borderColor_;

    toolkit::ImageView* background_ = nullptr;
    StateButton* actionButton_ = nullptr;
    StateButton* voiceButton_ = nullptr;
    StateButton* expandButton_ = nullptr;
    StateButton* emotionButton_ = nullptr;
    StateButton* recordButton_ = nullptr;
    QWidget* voicePanel_ = nullptr;
    toolkit::ImageView* textViewBackground_ = nullptr;
    JJTextView* textView_ = nullptr;
    QLabel* placeholderLabel_ = nullptr;
    QWidget* expandPanel_ = nullptr;
    QWidget* emotionContainer_ = nullptr;
    StateButton* burnMarker_ = nullptr;
    // The emoticon panel: this bar's page views by pack id, the topmost
    // pack page and the tab strip.
    std::map<std::string, QPointer<QWidget>> emotionPages_;
    QPointer<QWidget> topEmotionPage_;
    PagingScrollView* emotionTabs_ = nullptr;
    std::map<int, QString> sendButtonTitles_;

    unsigned lastVoiceStatus_ = 0;
    base::Value currentVoiceInfo_;
    std::unique_ptr<RemoteAudioPlayer> voicePlayer_;
    // Picked pictures still being fetched (through one image manager), the
    // overlay shown meanwhile, the last captured movie.
    int pendingImages_ = 0;
    QPointer<CachingImageManager> imageManager_;
    QPointer<ProgressHUD> progressHUD_;
    std::string lastMoviePath_;
    std::shared_ptr<Relay> relay_;
    // The sent-text list while it is open (it reports to the relay).
    QPointer<QWidget> historyList_;
};
