/*
 * Declares the audio view whose child widgets are parented to it and exposed through getters for
 * callers that need to reach them; the player is created on first use by player(), and its
 * QPointer reads null once the player object is destroyed.
 */
#pragma once
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class MediaButton;
class MediaPlayer;
class ProgressSlider;
namespace toolkit {
class ImageView;
}

// A view that plays one local audio file: a picture, the file's name, a
// progress slider that seeks, play/stop, and the elapsed and total times.
class ZarvoAudioPlayer : public QWidget {
    Q_OBJECT
public:
    explicit ZarvoAudioPlayer(QWidget* parent = nullptr);
    ~ZarvoAudioPlayer() override;

    void setAudioPath(const QString& path);
    void setAudioName(const QString& name);
    void play();
    MediaPlayer* player();
    // The button's click handler; play() calls it as well, so play() while playing pauses.
    void playClick();
    void updateValue();
    void updateProgress(double currentTime);
    ProgressSlider* progressSlider() const { return progressSlider_; }
    QLabel* currentTimeLabel() const { return currentTimeLabel_; }
    QLabel* totalTimeLabel() const { return totalTimeLabel_; }
    QLabel* nameLabel() const { return nameLabel_; }
    MediaButton* playOrPause() const { return playOrPause_; }
    // True from a start through playClick until a pause or the end of playback.
    bool showsStopImages() const { return stopShown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPlayButtonImage(bool play);
    void playbackFinished();

    QWidget* contentView_;
    toolkit::ImageView* imageView_;
    QLabel* nameLabel_;
    ProgressSlider* progressSlider_;
    MediaButton* playOrPause_;
    QLabel* currentTimeLabel_;
    QLabel* totalTimeLabel_;
    // Read only when player() first creates the player.
    QString audioPath_;
    QPointer<MediaPlayer> player_;
    bool stopShown_ = false;
};
