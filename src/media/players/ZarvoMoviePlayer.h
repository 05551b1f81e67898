#pragma once
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class MediaButton;
class MediaPlayer;
class ProgressSlider;
class VideoView;

// A view that plays one local video with a bar at its bottom: play/pause, a
// progress slider that also seeks, and the time "current/total". The first
// path set is the one played.
class ZarvoMoviePlayer : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoMoviePlayer(QWidget* parent = nullptr);
    ~ZarvoMoviePlayer() override;

    void setVideoPath(const QString& path);
    const QString& videoPath() const { return videoPath_; }
    QString videoName;
    // As a tap on the play/pause button.
    void play();
    void stop();
    MediaPlayer* player();
    ProgressSlider* progressSlider() const { return progressSlider_; }
    QLabel* progressLabel() const { return progressLabel_; }
    MediaButton* playOrPause() const { return playOrPause_; }
    VideoView* contentView() const { return contentView_; }
    bool showsPauseImages() const { return pauseShown_; }

    void playClick();
    void updateValue();
    // The periodic update (every second of the clock while the view lives).
    void updateProgress(double currentTime);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPlayImages(bool play);
    void playbackFinished();

    VideoView* contentView_;
    QWidget* playButtonView_;
    MediaButton* playOrPause_;
    ProgressSlider* progressSlider_;
    QLabel* progressLabel_;
    QString videoPath_;
    QPointer<MediaPlayer> player_;
    bool pauseShown_ = false;
};
