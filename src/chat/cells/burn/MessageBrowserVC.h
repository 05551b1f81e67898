#pragma once
#include "base/Clock.h"
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"
#include "toolkit/screens/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class CTLabel;
class FrameAnimationView;
class QLabel;
class QScrollArea;
class RemoteAudioPlayer;
namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}  // namespace toolkit

// Shows a burn-after-read message once, full screen, for a fixed time, then
// reports it destroyed. It gets the unwrapped message (the wrapped message's
// type and text). Text (type 1) shows in large type; an image (3, the text
// its address) is fetched at full size through the file transfers; a voice
// (2, the voice JSON) asks for a tap or plays by itself after the countdown.
// A red line counts the seconds down: 30 for an image, 5 otherwise. When it
// runs out, or the user taps, the viewer destroys the message (its content
// blanked), posts "kBurnAfterReadMsgDestruction" and closes.
class MessageBrowserVC : public toolkit::ViewController {
    Q_OBJECT
public:
    static constexpr const char* kCloseText = "该窗口将在 %1s 后关闭...";
    static constexpr const char* kPlayPromptText = "点击任何地方开始播放\n将在 %1s 后自动播放...";

    explicit MessageBrowserVC(QWidget* parent = nullptr);
    ~MessageBrowserVC() override;

    const MessagePtr& message() const { return message_; }
    void setMessage(MessagePtr message) { message_ = std::move(message); }
    const TextCellCachePtr& textCache() const { return textCache_; }
    void setTextCache(TextCellCachePtr cache) { textCache_ = std::move(cache); }

    // Ticks of the countdown: 30 for an image, 5 for every other type.
    int limit() const;
    bool isVoice() const { return isVoice_; }
    bool isPlaying() const { return playing_; }
    unsigned count() const { return count_; }
    const std::optional<std::string>& currentPlayId() const { return currentPlayId_; }

    // The close request (a tap anywhere): the first tap on a voice plays it.
    void onClose();
    // One second of the countdown.
    void timerHandle();
    void playVoice();

    // The voice player's reports.
    void didStartPlaying();
    void didFinishPlaying();
    void downloadProgress(double progress);

    QLabel* countdownLabel() const { return countdown_; }
    CTLabel* textLabel() const { return label_; }
    toolkit::ImageView* photoView() const { return photo_; }
    QWidget* progressBar() const { return progressBar_; }
    QWidget* progressTrack() const { return progressTrack_; }
    FrameAnimationView* playIcon() const { return playIcon_; }
    RemoteAudioPlayer* player() const { return player_.get(); }

    // The full picture's address: absolute as given, else under the file root.
    static std::string pictureAddress(const std::string& text);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    class PlayerListener;

    void layOutText();
    void setUpPhoto();
    void setUpVoiceCell();
    void startTimer();
    void stopTimer();
    void reportPlayTime();

    MessagePtr message_;
    TextCellCachePtr textCache_;
    bool isVoice_ = false;
    base::TimerId timer_ = 0;
    unsigned count_ = 0;
    QLabel* countdown_ = nullptr;
    bool playing_ = false;
    unsigned duration_ = 0;
    std::optional<std::string> currentPlayId_;
    double downloadProgress_ = 1;
    base::TimerId playReport_ = 0;
    bool closed_ = false;
    std::unique_ptr<RemoteAudioPlayer> player_;
    std::shared_ptr<PlayerListener> listener_;
    QScrollArea* scroll_ = nullptr;
    CTLabel* label_ = nullptr;
    toolkit::ImageView* photo_ = nullptr;
    toolkit::ActivityIndicatorView* photoSpinner_ = nullptr;
    toolkit::ImageView* voiceBackground_ = nullptr;
    toolkit::ImageView* voiceImage_ = nullptr;
    FrameAnimationView* playIcon_ = nullptr;
    QWidget* progressTrack_ = nullptr;
    QWidget* progressBar_ = nullptr;
};
