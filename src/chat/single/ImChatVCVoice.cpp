// Voice playback and the recording overlays of the one-to-one chat screen.
#include "chat/single/ImChatVC.h"

#include "chat/base/ChatNotifications.h"
#include "general/overlays/VoiceRecordingView.h"
#include "general/overlays/VoiceTimeRemindView.h"
#include "im/file/SafeFileName.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/VoicePayload.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/lists/TableView.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QPointer>

namespace {
// Names the repeating position timer so it can be cancelled alone, leaving the screen's other
// delayed calls running.
constexpr const char* kPlayTickKey = "voiceTick";
constexpr double kPlayTickSeconds = 1.0;
}  // namespace

// The player holds its delegate weakly: this relay stands for the screen.
struct ImChatVC::VoiceRelay : RemoteAudioPlayerDelegate {
    // The screen is held through a guarded pointer, so player callbacks arriving after the screen
    // is destroyed do nothing.
    explicit VoiceRelay(ImChatVC* owner) : screen(owner) {}
    void downloadProgress(float progress) override {
        if (screen) screen->voiceDownloadProgress(progress);
    }
    // Readiness is ignored; the rows follow start, finish and failure only.
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override {
        if (screen) screen->voiceDidStart();
    }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override {
        if (screen) screen->voiceDidFinish();
    }
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override {
        // A failure can come from inside the tap that asked to play, before
        // the tapped cell shows itself playing: the rows are put right after it.
        QPointer<ImChatVC> owner = screen;
        base::MainQueue::shared()->async([owner] {
            if (owner) owner->voiceDidFail();
        });
    }
    QPointer<ImChatVC> screen;
};

void ImChatVC::buildVoice() {
    // The screen owns the relay through voiceRelay_; since the player holds it weakly, the relay
    // lives exactly as long as the screen keeps that pointer.
    voiceRelay_ = std::make_shared<VoiceRelay>(this);
    player_ = std::make_unique<RemoteAudioPlayer>();
    player_->setDelegate(voiceRelay_);
}

bool ImChatVC::playingVoiceWithMsgId(const std::string& messageId) {
    return playingMsgId_ && *playingMsgId_ == messageId;
}

void ImChatVC::playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId, const std::string& filePath) {
    // The id is recorded before the player is prepared, so start and progress callbacks that
    // follow are posted under this message.
    playingMsgId_ = messageId;
    // A null id means stop: playback ends and the rows redraw without a playing cell.
    if (!messageId) {
        stopVoice();
        table_->reloadData();
        return;
    }
    if (filePath.rfind("http://", 0) == 0 || filePath.rfind("https://", 0) == 0) {
        // An address is fetched into the player's voice cache, then played:
        // under the message's own voice file name when it has a plain one.
        std::string name = *messageId;
        // When the message is not in the list (row -1) or is not a voice message, the cache name
        // stays the message id.
        const int row = rowOfMessageId(*messageId);
        if (row >= 0 && messageList_[row]->messageType == kMessageTypeVoice) {
            const std::string own = VoicePayload::fromJson(messageList_[row]->message).fileName;
            // A payload file name that fails SafeFileName::checked is not used, and the message id
            // names the cached file instead.
            if (SafeFileName::checked(own)) name = own;
        }
        player_->prepareForFileName(name, filePath, true);
    } else {
        player_->prepareForFilePath(filePath, true);
    }
}

// Unlike the path variant, the rows are reloaded on both branches, including after preparing to
// play.
void ImChatVC::playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                         const std::string& fileName, const std::string& voiceUrl) {
    playingMsgId_ = messageId;
    if (messageId) player_->prepareForFileName(fileName, voiceUrl, true);
    else stopVoice();
    table_->reloadData();
}

// Seconds are truncated to whole numbers, e.g. 3.8 gives 3; 0 when no player exists.
int ImChatVC::playCurrentTime() { return player_ ? static_cast<int>(player_->currentTime()) : 0; }

double ImChatVC::getCurrentDownloadProgress() { return downloadProgress_; }

void ImChatVC::voiceDidStart() {
    // The position is posted at once and then every second; cancelling first keeps a repeated
    // start from running two timers.
    postPlayProcess();
    toolkit::DelayedCalls::cancel(this, kPlayTickKey);
    toolkit::DelayedCalls::every(this, kPlayTickSeconds, [this] {
        // The tick stops itself once nothing plays, which covers a finish, since voiceDidFinish
        // clears the id without cancelling the timer.
        if (!playingMsgId_) {
            toolkit::DelayedCalls::cancel(this, kPlayTickKey);
            return;
        }
        postPlayProcess();
    }, kPlayTickKey);
}

void ImChatVC::postPlayProcess() {
    // Nothing is posted while no message plays; listeners match the position to their message by
    // the posted id.
    if (!playingMsgId_) return;
    base::Value info = base::Value::object();
    info[ChatNotifications::kNotifyPlayVoiceTimeTime] = player_ ? player_->currentTime() : 0.0;
    info[ChatNotifications::kNotifyPlayVoiceTimeMsgId] = *playingMsgId_;
    base::NotificationCenter::defaultCenter().post(ChatNotifications::kNotifyPlayProcess, nullptr, info);
}

void ImChatVC::voiceDidFinish() {
    playingMsgId_.reset();
    table_->reloadData();
}

void ImChatVC::voiceDidFail() {
    stopVoice();
    table_->reloadData();
    // The no-output-device alert appears only when the player reports no output; any other failure
    // just stops and redraws.
    if (player_ && !player_->hasOutput())
        (new toolkit::AlertView(QString(), QString::fromUtf8(RemoteAudioPlayer::kNoSoundDeviceMessage), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
}

void ImChatVC::voiceDownloadProgress(double progress) {
    // Progress that arrives while no message plays is stored as complete and not posted.
    if (!playingMsgId_) {
        downloadProgress_ = 1;
        return;
    }
    downloadProgress_ = progress;
    base::Value info = base::Value::object();
    info[ChatNotifications::kNotifyDownloadProgressProgress] = progress;
    info[ChatNotifications::kNotifyDownloadProgressMsgId] = *playingMsgId_;
    base::NotificationCenter::defaultCenter().post(ChatNotifications::kNotifyDownloadProgress, nullptr, info);
}

void ImChatVC::stopVoice() {
    if (player_) player_->stop();
    playingMsgId_.reset();
    // Only the position tick goes: the typing reset and the presence
    // refresh keep their time.
    toolkit::DelayedCalls::cancel(this, kPlayTickKey);
}

void ImChatVC::viewDidDisappear(bool animated) {
    ZarvoViewController::viewDidDisappear(animated);
    // Leaving the screen stops playback and removes the share bar under the same rule as a share's
    // end.
    stopVoice();
    if (shareId_ && !shareHasParticipants(*shareId_) && joinShareView_) {
        joinShareView_->deleteLater();
        joinShareView_ = nullptr;
    }
}

// ---- The recording overlays ----

void ImChatVC::beginDoVoiceRecord() {
    recordingView_->show();
    recordingView_->raise();
    recordingView_->beginDoRecord();
}

void ImChatVC::updateVoiceViewHeightInVCWithPower(float power) { recordingView_->doImageUpdateWithVoicePower(power); }

// Any non-zero state is passed as true.
void ImChatVC::voiceMaybeCancelWithState(int state) { recordingView_->voiceMaybeCancelWithState(state != 0); }

void ImChatVC::voiceRecordWillFinishedIsTrue(bool isTrue, bool cancelByUser) {
    recordingView_->hide();
    // Neither kept nor cancelled: the recording was too short.
    if (!isTrue && !cancelByUser) {
        remindView_->raise();
        remindView_->showBriefly();
    }
    // The cancel look is reset on every finish, so the next recording starts with the normal look.
    recordingView_->voiceMaybeCancelWithState(false);
}
