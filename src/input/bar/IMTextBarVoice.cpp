// The input bar's side of a voice message: the hold-to-talk panel's
// statuses drive the recorder; a kept recording becomes an AMR file on the
// file server and goes to the host, or is held for the preview.
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarRelay.h"

#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "im/service/ImHttpApi.h"
#include "input/bar/IMTextBarDelegate.h"
#include "input/panels/VoiceChatView.h"
#include "input/panels/VoiceChatViewDelegate.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "input/voice/VoiceOperator.h"
#include "input/voice/VoiceOperatorDelegate.h"
#include "input/audio/AudioRecorder.h"
#include "input/widgets/StateButton.h"
#include "toolkit/alerts/AlertView.h"

#include <QPointer>

namespace {

// Conversions and uploads of finished recordings, one at a time, so the
// host hears of them in the order they were recorded.
std::shared_ptr<base::SerialQueue> voiceConvertQueue()
{
    // The queue is a function-local static: created on first use and shared by every bar.
    static auto queue = base::SerialQueue::create("Voice Convert Queue");
    return queue;
}

}  // namespace

void IMTextBar::buildVoicePanel()
{
    // The relay is the delegate of the panel, the voice operator and the player. The panel holds
    // only its raw pointer, so relay_ has to outlive the panel.
    relay_ = std::make_shared<Relay>(this);
    // The panel sits 50 below the bar's top, spans the bar's width, is 215 high and stays hidden
    // until shown.
    auto* panel = new VoiceChatView(QRectF(0, 50, width(), 215), this);
    panel->setObjectName("voiceChatView");
    panel->setDelegate(relay_.get());
    panel->hide();
    voicePanel_ = panel;
    setVoiceOperator(std::make_shared<VoiceOperator>());
}

VoiceChatView* IMTextBar::voiceChatView() const
{
    return qobject_cast<VoiceChatView*>(voicePanel_);
}

void IMTextBar::setVoiceOperator(std::shared_ptr<VoiceOperator> voiceOperator)
{
    voiceOperator_ = std::move(voiceOperator);
    // The relay is also created here when this runs before buildVoicePanel.
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    if (voiceOperator_) voiceOperator_->setVoiceOperatorDelegate(std::static_pointer_cast<VoiceOperatorDelegate>(relay_));
}

void IMTextBar::voiceChatViewRecordingAtStatus(unsigned status)
{
    // Every status is stored. voiceOperatorFinished later reads it to decide whether a saved
    // recording is sent or kept for preview.
    lastVoiceStatus_ = status;
    switch (status) {
    case VoiceChatViewDelegate::kStartRecording: {
        // Each recording gets a fresh unique file name.
        fileName_ = ImHttpApi::UUID();
        if (auto* host = delegate()) host->beginDoVoiceRecord();
        if (!voiceOperator_) return;
        // A recording that cannot start comes back through the relay
        // (voiceOperatorFailedToRecord) before this returns.
        voiceOperator_->doVoiceRecordByFilename(fileName_);
        break;
    }
    // Send and keep both save the recording; which of the two follows is decided from
    // lastVoiceStatus_ after conversion.
    case VoiceChatViewDelegate::kSendRecording:
    case VoiceChatViewDelegate::kKeepForPreview:
        if (voiceOperator_) voiceOperator_->finishRecoderWithSave(true);
        break;
    case VoiceChatViewDelegate::kDiscardRecording:
        if (voiceOperator_) voiceOperator_->finishRecoderWithSave(false);
        break;
    case VoiceChatViewDelegate::kSendKept:
        // This sends what voiceConverted kept for preview, without recording again.
        sendKeptVoice();
        break;
    default:
        break;
    }
}

void IMTextBar::microphoneMissing(const std::string& message)
{
    // Nothing can be captured: say so in the recorder's words, and leave
    // nothing recording.
    if (voiceOperator_) voiceOperator_->finishRecoderWithSave(false);
    // Marked as a discard, so the last status no longer reads as send or keep.
    lastVoiceStatus_ = VoiceChatViewDelegate::kDiscardRecording;
    if (auto* panel = voiceChatView()) {
        panel->auditionBtn()->hide();
        panel->delBtn()->hide();
        panel->resetVoiceBtn();
    }
    // Reported as not finished and as cancelled.
    if (auto* host = delegate()) host->voiceRecordWillFinishedIsTrue(false, true);
    auto* alert = new toolkit::AlertView(QString(), QString::fromStdString(message), nullptr, QStringLiteral("确定"));
    alert->show();
}

void IMTextBar::voiceOperatorFinished(const std::optional<std::string>& path, const std::optional<std::string>& name,
                                      double timeCount)
{
    IMTextBarDelegate* host = delegate();
    if (!path || !name) {
        // Shorter than a second reads as not cancelled; a discarded one of a
        // second or more as cancelled by the user.
        if (host) host->voiceRecordWillFinishedIsTrue(false, timeCount >= 1);
        return;
    }
    // The host hears of success before conversion starts.
    if (host) host->voiceRecordWillFinishedIsTrue(true, false);
    // The status is captured now, so a later status change does not alter how this recording ends.
    const unsigned status = lastVoiceStatus_;
    QPointer<IMTextBar> self(this);
    const std::string wavPath = *path;
    const std::string fileName = *name;
    voiceConvertQueue()->async([self, status, timeCount, wavPath, fileName] {
        std::string wav;
        // On the serial queue the WAV is read, encoded to AMR, deleted, and the AMR is saved under
        // the recording's name and uploaded. A failed encode gives empty AMR data, which is still
        // saved and uploaded.
        base::AtomicFile::read(wavPath, wav);
        const std::string amr = EncodeWAVEToAMR(std::string_view(wav), 1, 16).value_or(std::string());
        PathManage::deleteFileAtPath(wavPath);
        const std::string amrPath = PathManage::getPathToSaveWithSaveData(amr, fileName, "amr");
        const std::optional<std::string> url = ImHttpApi::updateLoadVoiceFile(amr, amrPath);
        // A failed upload leaves url empty, and the recording still reaches the host without a
        // URL.
        if (!url) BLOG(Warn, "voice upload failed: " << fileName);
        // The result comes back on the main queue and is dropped if the bar is gone.
        base::MainQueue::shared()->async([self, status, timeCount, fileName, amr, amrPath, url] {
            if (self) self->voiceConverted(status, timeCount, fileName, amr, amrPath, url);
        });
    });
}

void IMTextBar::voiceConverted(unsigned status, double timeCount, const std::string& name, const std::string& amr,
                               const std::string& amrPath, const std::optional<std::string>& url)
{
    if (status == VoiceChatViewDelegate::kKeepForPreview) {
        // A recording kept for preview replaces any earlier kept one; nothing is sent yet.
        currentVoiceInfo_ = base::Value::object();
        if (url) currentVoiceInfo_["httpUrl"] = *url;
        // One second is added, as on the send path: 3.4 seconds is kept as 4.4 and sent as
        // int(4.4) = 4.
        currentVoiceInfo_["timeCount"] = timeCount + 1;
        currentVoiceInfo_["amrData"] = base::Value::binary(std::vector<uint8_t>(amr.begin(), amr.end()));
        currentVoiceInfo_["fileName"] = name;
        currentVoiceInfo_["amrFilePath"] = amrPath;
        return;
    }
    if (auto* host = delegate()) host->sendVoiceUrl(url, int(timeCount + 1), amr, name, amrPath);
}

void IMTextBar::sendKeptVoice()
{
    // Nothing kept means nothing is sent. The kept info is not cleared after sending, so another
    // kSendKept sends it again.
    if (!currentVoiceInfo_.is_object()) return;
    const auto text = [this](const char* key) -> std::optional<std::string> {
        auto it = currentVoiceInfo_.find(key);
        if (it == currentVoiceInfo_.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    std::string amr;
    if (auto it = currentVoiceInfo_.find("amrData"); it != currentVoiceInfo_.end() && it->is_binary()) {
        amr.assign(it->get_binary().begin(), it->get_binary().end());
    }
    const double seconds = currentVoiceInfo_.value("timeCount", 0.0);
    if (auto* host = delegate()) {
        host->sendVoiceUrl(text("httpUrl"), int(seconds), amr, text("fileName").value_or(""),
                           text("amrFilePath").value_or(""));
    }
}

RemoteAudioPlayer* IMTextBar::playCurrentVoice()
{
    // The player is made once, reused, and given the relay as its delegate.
    if (!voicePlayer_) {
        voicePlayer_ = std::make_unique<RemoteAudioPlayer>();
        voicePlayer_->setDelegate(std::static_pointer_cast<RemoteAudioPlayerDelegate>(relay_));
    }
    const std::string url = currentVoiceInfo_.is_object() ? currentVoiceInfo_.value("httpUrl", std::string()) : "";
    const std::string name = currentVoiceInfo_.is_object() ? currentVoiceInfo_.value("fileName", std::string()) : "";
    // An httpUrl starting with "http" is played from the network. Otherwise the file name is used
    // together with the kept URL, which may be empty.
    if (url.rfind("http", 0) == 0) {
        voicePlayer_->prepareForURL(url, true);
    } else {
        // The recording's own AMR file is in the voice folder under its name.
        voicePlayer_->prepareForFileName(name, url, true);
    }
    return voicePlayer_.get();
}

void IMTextBar::stopCurrentVoice()
{
    if (voicePlayer_) voicePlayer_->stop();
}

double IMTextBar::getCurrentVoiceTimeout() const
{
    // This includes the second added when the recording was kept.
    return currentVoiceInfo_.is_object() ? currentVoiceInfo_.value("timeCount", 0.0) : 0.0;
}
