/*
 * Plays voice messages by loading AMR bytes from the cache or from a download, decoding them to
 * WAV and handing them to an AudioOutput. Downloads run on the global queue and report back on the
 * main queue. Each download carries a generation number and a cancel flag, so only the latest
 * request can finish, and the shared alive_ flag turns every late callback into a no-op after
 * destruction. prepareAmrData is the one place where a sound is built, its handlers wired and
 * proximity monitoring started. sensorStateChange switches the session category as the sensor
 * changes and stops observing once nothing plays.
 */
#include "input/voice/RemoteAudioPlayer.h"
#include "general/categories/NSStringUtility.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/Uuid.h"
#include "input/audio/AudioOutput.h"
#include "input/audio/AudioSession.h"
#include "input/audio/ProximitySensor.h"
#include "input/services/ServiceSession.h"
#include "input/services/ServiceUrl.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Only downloads that begin with this prefix (the AMR magic without its newline) are moved into
// the cache.
constexpr const char* kCachedVoiceMagic = "#!AMR";
}

// Shared by the main thread and the worker. The generation ties a finish to the request that
// started it; cancelled is set on the main thread and read by the worker, the progress callback
// and the HTTP client.
struct RemoteAudioPlayer::Download {
    uint64_t generation = 0;
    std::atomic<bool> cancelled{false};
};

RemoteAudioPlayer::RemoteAudioPlayer() : RemoteAudioPlayer(Platform{}) {}

RemoteAudioPlayer::RemoteAudioPlayer(Platform platform) : platform_(std::move(platform))
{
    // Missing pieces fall back to shared defaults. outputs is the only one checked for null later,
    // in prepareAmrData.
    if (!platform_.outputs) platform_.outputs = AudioOutputFactory::systemDefault();
    if (!platform_.sensor) platform_.sensor = ProximitySensor::shared();
    if (!platform_.center) platform_.center = &base::NotificationCenter::defaultCenter();
    AudioSession& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::kCategoryPlayback);
    session.setOverrideToSpeaker(true);
}

RemoteAudioPlayer::~RemoteAudioPlayer()
{
    // Cleared before anything else, so queued progress, finish, sound and sensor callbacks that
    // run after destruction return without touching this object.
    alive_->store(false);
    cancelDownload();
    stopObservingSensor();
}

void RemoteAudioPlayer::setDelegate(std::weak_ptr<RemoteAudioPlayerDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

void RemoteAudioPlayer::prepareForFileName(const std::string& fileName, const std::string& voiceUrl,
                                           bool playAfterReady)
{
    fileName_ = fileName;
    // A refused file name gives "", which fileExistsAtPath reports as absent, so the message is
    // downloaded instead.
    const std::string cached = PathManage::getPathByFileName(fileName, "amr");
    if (PathManage::fileExistsAtPath(cached)) {
        prepareForFilePath(cached, playAfterReady);
    } else {
        prepareForVoiceURL(voiceUrl, playAfterReady);
    }
}

void RemoteAudioPlayer::prepareForFilePath(const std::string& path, bool playAfterReady)
{
    std::string bytes;
    // Empty or unreadable bytes decode to nothing and end in kAudioFailed.
    base::AtomicFile::read(path, bytes);
    playAfterReady_ = playAfterReady;
    prepareAmrData(bytes);
}

void RemoteAudioPlayer::prepareForVoiceURL(const std::string& voiceUrl, bool playAfterReady)
{
    playAfterReady_ = playAfterReady;
    startDownload(downloadUrlForVoiceURL(voiceUrl));
}

void RemoteAudioPlayer::prepareForURL(const std::string& url, bool playAfterReady)
{
    // Drops the previous message's name, so this download is not filed under it.
    fileName_.clear();
    prepareForVoiceURL(url, playAfterReady);
}

std::string RemoteAudioPlayer::downloadUrlForVoiceURL(const std::string& voiceUrl) const
{
    auto session = platform_.session ? platform_.session : ServiceSession::shared();
    const std::string root = session->innerFileHttpHost();
    std::string text = voiceUrl.rfind("http", 0) == 0 ? voiceUrl : root + "/" + voiceUrl;
    // The user name and key are added only to addresses on the file root, never to another host.
    if (ServiceUrl::isOnRoot(text, root)) {
        text = ServiceUrl::withCredentials(text, session->getLastUserName(), session->myRemotelogginKey());
    }
    // Only text that QUrl rejects in strict mode is percent-escaped, so an address that is already
    // valid is not escaped twice.
    if (!QUrl(QString::fromStdString(text), QUrl::StrictMode).isValid()) {
        text = NSStringUtility::percentEscapedURL(text).toStdString();
    }
    return text;
}

void RemoteAudioPlayer::cancelDownload()
{
    if (request_) {
        // The flag is shared with the worker. Once it is set, progress stops reaching the delegate
        // and the finish deletes the temp file instead of delivering it.
        request_->cancelled = true;
        request_.reset();
    }
}

bool RemoteAudioPlayer::isDownloading() const
{
    return request_ != nullptr;
}

void RemoteAudioPlayer::startDownload(const std::string& url)
{
    cancelDownload();
    auto download = std::make_shared<Download>();
    // Each request gets a new generation, so downloadFinished can recognise the finish of an
    // earlier request.
    download->generation = ++generation_;
    request_ = download;
    // A random name keeps overlapping downloads from writing to the same temp file.
    const std::string tempPath = base::AppHome::tmp() + "/voice-" + base::Uuid::random() + ".amr";
    auto alive = alive_;
    auto main = base::MainQueue::shared();
    // Runs the blocking download off the main thread. Anything that touches members is posted back
    // to the main queue and checks alive and cancelled there first.
    base::GlobalQueue::shared()->async([this, alive, download, url, tempPath, main] {
        auto progress = [this, alive, download, main](int64_t done, int64_t total) {
            // An unknown total (0 or less) gives no progress. For example, 512 of 2048 bytes
            // reports 0.25.
            if (total <= 0 || download->cancelled) return;
            const float value = float(double(done) / double(total));
            main->async([this, alive, download, value] {
                if (!alive->load() || download->cancelled) return;
                if (auto delegate = delegate_.lock()) delegate->downloadProgress(value);
            });
        };
        const base::HttpResponse response =
            base::HttpClient::shared().download(url, tempPath, progress, &download->cancelled);
        const bool ok = response.ok();
        if (!ok && !download->cancelled) {
            // The address carries the key: log the status only.
            BLOG(Warn, "voice download failed, status " << response.status);
        }
        main->async([this, alive, download, ok, tempPath] {
            // A cancelled download, or one whose player is gone, leaves no temp file behind.
            if (!alive->load() || download->cancelled) {
                std::error_code ec;
                fs::remove(tempPath, ec);
                return;
            }
            downloadFinished(download->generation, ok, tempPath);
        });
    });
}

void RemoteAudioPlayer::downloadFinished(uint64_t generation, bool ok, const std::string& tempPath)
{
    // Only the current request may finish. Its finish clears request_, so isDownloading turns
    // false before the delegate hears anything.
    if (!request_ || request_->generation != generation) return;
    request_.reset();
    auto delegate = delegate_.lock();
    if (!ok) {
        // Nothing is cached: an error page never stands in for the message.
        std::error_code ec;
        fs::remove(tempPath, ec);
        if (delegate) delegate->remoteAudioPlayerErrorOccured(*this, RemoteAudioPlayerDelegate::kDownloadFailed);
        releasePlayer();
        return;
    }
    // Ready comes before decoding and is followed by a start, a finish or an error from
    // prepareAmrData.
    if (delegate) delegate->remoteAudioPlayerReady(*this);
    std::string bytes;
    base::AtomicFile::read(tempPath, bytes);
    std::error_code ec;
    // Only a voice file is kept as the message's cache: anything else (a
    // page the server sent instead) would stand in for it for good.
    if (bytes.rfind(kCachedVoiceMagic, 0) != 0) {
        BLOG(Warn, "voice download is no AMR file: not cached");
        fs::remove(tempPath, ec);
        // The bytes are still decoded, so a 3GP file is played but not cached, and anything else
        // ends in kAudioFailed.
        prepareAmrData(bytes);
        return;
    }
    const std::string cached = PathManage::getPathByFileName(fileName_, "amr");
    // The comma expression renames first and then tests ec. A refused cache name or a failed
    // rename deletes the temp file, so it never lingers.
    if (cached.empty() || (fs::rename(tempPath, cached, ec), ec)) {
        fs::remove(tempPath, ec);
    }
    prepareAmrData(bytes);
}

void RemoteAudioPlayer::prepareAmrData(const std::string& bytes)
{
    // Empty bytes become nullopt, which the decoder answers with nothing.
    const auto wav = DecodeAMRToWAVE(bytes.empty() ? std::nullopt : std::optional<std::string_view>(bytes));
    // Without a WAV or an output factory, player_ stays null and the step below reports
    // kAudioFailed.
    player_ = wav && platform_.outputs ? platform_.outputs->create(*wav) : nullptr;
    if (player_) {
        player_->setVolume(1.0f);
        AudioOutput* output = player_.get();
        auto alive = alive_;
        // The handlers capture the raw output pointer, so a callback from an older sound, after
        // player_ was replaced or released, is ignored.
        player_->setFinishHandler([this, alive, output](bool) {
            if (!alive->load() || player_.get() != output) return;
            if (auto delegate = delegate_.lock()) delegate->remoteAudioPlayerDidFinishPlaying(*this);
            releasePlayer();
        });
        player_->setDecodeErrorHandler([this, alive, output] {
            if (!alive->load() || player_.get() != output) return;
            reportError(RemoteAudioPlayerDelegate::kAudioFailed);
            releasePlayer();
        });
    }
    const bool prepared = player_ && player_->prepareToPlay();
    // ready_ is set even when preparing fails; play and pause still check player_ as well.
    ready_ = true;
    if (!prepared) {
        reportError(RemoteAudioPlayerDelegate::kAudioFailed);
        return;
    }
    ProximitySensor& sensor = *platform_.sensor;
    sensor.setProximityMonitoringEnabled(true);
    AudioSession::sharedInstance().setCategory(AudioSession::kCategoryPlayback);
    // Monitoring is read back after being switched on, and the observer is added only while it is
    // on and none is registered yet. Repeated prepares therefore add one observer at most.
    if (sensor.isProximityMonitoringEnabled() && sensorToken_ == 0) {
        auto alive = alive_;
        sensorToken_ = platform_.center->addObserver(
            ProximitySensor::kProximityStateDidChange,
            [this, alive](const base::Notification&) {
                if (alive->load()) sensorStateChange();
            },
            this);
    }
    if (playAfterReady_) {
        // A refused start reports kAudioFailed but keeps the prepared sound.
        if (player_->play()) {
            if (auto delegate = delegate_.lock()) delegate->remoteAudioPlayerDidStartPlaying(*this);
        } else {
            reportError(RemoteAudioPlayerDelegate::kAudioFailed);
        }
    }
}

void RemoteAudioPlayer::releasePlayer()
{
    if (!player_) return;
    // Released from the main loop, not from inside the sound's own callback.
    std::shared_ptr<AudioOutput> released(player_.release());
    base::MainQueue::shared()->async([released] {});
}

void RemoteAudioPlayer::reportError(int code)
{
    if (auto delegate = delegate_.lock()) delegate->remoteAudioPlayerErrorOccured(*this, code);
}

bool RemoteAudioPlayer::play()
{
    return ready_ && player_ && player_->play();
}

void RemoteAudioPlayer::pause()
{
    if (ready_ && player_ && player_->isPlaying()) player_->pause();
}

void RemoteAudioPlayer::stop()
{
    // releasePlayer runs even when nothing was playing, so stop always discards the prepared
    // sound.
    if (ready_ && player_ && player_->isPlaying()) player_->stop();
    releasePlayer();
}

bool RemoteAudioPlayer::playing() const
{
    return player_ && player_->isPlaying();
}

double RemoteAudioPlayer::currentTime() const
{
    return player_ ? player_->currentTime() : 0;
}

void RemoteAudioPlayer::sensorStateChange()
{
    AudioSession& session = AudioSession::sharedInstance();
    if (platform_.sensor->proximityState()) {
        session.setCategory(AudioSession::kCategoryPlayAndRecord);
        return;
    }
    session.setCategory(AudioSession::kCategoryPlayback);
    // Once the sensor reads far and nothing plays, monitoring and the observer end; the next
    // prepareAmrData subscribes again.
    if (!playing()) {
        platform_.sensor->setProximityMonitoringEnabled(false);
        stopObservingSensor();
    }
}

void RemoteAudioPlayer::stopObservingSensor()
{
    // A token of 0 means no observer is registered.
    if (sensorToken_) {
        platform_.center->removeObserver(sensorToken_);
        sensorToken_ = 0;
    }
}
