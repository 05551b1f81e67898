#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// One local media file played through Qt Multimedia, as the players use it:
// a rate (1 while playing, 0 otherwise), the current time and the item's
// duration in seconds, seeking, a status that turns ready once the file is
// read, the end-of-play news, and a periodic observation of the playback
// time. A video's first frame stands in its sink until playback delivers
// frames of its own, so a paused video is never a black surface. Without a
// path there is no item: nothing plays.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    explicit MediaPlayer(const QString& path, QObject* parent = nullptr);
    ~MediaPlayer() override;

    bool hasItem() const { return hasItem_; }
    double rate() const;
    void play();
    void pause();
    // Seeks to whole or fractional seconds.
    void seekToTime(double seconds);
    double currentTime() const;
    double duration() const;
    Status status() const { return status_; }
    QVideoSink* videoSink() const { return sink_; }

    // `observer` is called, on the main thread, each time the playback time
    // enters another multiple of `interval` seconds (by playing or seeking),
    // with the time it has then.
    void addPeriodicTimeObserver(double interval, std::function<void(double currentTime)> observer);

signals:
    void statusChanged(MediaPlayer::Status status);
    void didPlayToEnd();
    void rateChanged();

private:
    void showFirstFrame(const QString& path);

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_ = nullptr;
    bool hasItem_ = false;
    Status status_ = Status::Unknown;
    double pendingSeek_ = -1;
};
