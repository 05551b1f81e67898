#pragma once
#include "chat/seams/ChatCompanions.h"

#include "toolkit/screens/ViewController.h"

#include <functional>
#include <vector>

class MoskAutoImageView;
class QLabel;
class QPushButton;

// The pictures of a conversation full screen, one at a time, on black: the
// picture fitted to the screen (an address is fetched through the resource
// cache, with a spinner meanwhile), "n / count" and "完成" in a bar at the
// top, the previous and next arrows in a bar at the bottom. A horizontal
// drag or the arrow keys turn the page; a tap shows or hides the bars. The
// one-to-one chat and the system-notice screen present it (through
// ChatCompanions::makePhotoBrowser) in the photo-browser navigation
// controller.
class ChatPhotoBrowserVC : public toolkit::ViewController {
    Q_OBJECT
public:
    // A drag at least this long turns the page.
    static constexpr double kSwipeDistance = 50;

    explicit ChatPhotoBrowserVC(std::vector<ChatCompanions::BrowserPhoto> photos, int currentIndex,
                                QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    int photoCount() const { return static_cast<int>(photos_.size()); }
    // Turns to that picture (clamped to the pictures there are).
    void setCurrentIndex(int index);
    void showPrevious() { setCurrentIndex(current_ - 1); }
    void showNext() { setCurrentIndex(current_ + 1); }
    bool barsHidden() const { return barsHidden_; }
    void toggleBars();
    // "完成" or Esc: the finish hook (once) when set, else it dismisses itself.
    void onDone();
    void setOnFinish(std::function<void()> onFinish) { onFinish_ = std::move(onFinish); }

    MoskAutoImageView* photoView() const { return photoView_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();

    std::vector<ChatCompanions::BrowserPhoto> photos_;
    int current_ = 0;
    bool barsHidden_ = false;
    double pressX_ = -1;
    MoskAutoImageView* photoView_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::function<void()> onFinish_;
    bool finished_ = false;
};
