#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
namespace toolkit {
class ImageView;
}

// The full-screen picture browser of the system-notice screen: the pictures
// of the conversation in order, one at a time on black, with its number;
// arrows (or the arrow keys) move between them, a tap closes it. A picture
// with a web address is downloaded (and cached), any other is read as a
// file; one that cannot be had shows the failed-picture artwork.
class NoticePhotoBrowser : public ZarvoViewController {
    Q_OBJECT
public:
    NoticePhotoBrowser(QStringList imagePaths, int currentIndex, QWidget* parent = nullptr);

    // Called once the browser was closed by the user.
    void setOnFinish(std::function<void()> onFinish) { onFinish_ = std::move(onFinish); }
    int numberOfPhotos() const { return static_cast<int>(paths_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QImage currentImage() const;
    void close();

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show(int index);

    QStringList paths_;
    int current_ = 0;
    toolkit::ImageView* imageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::function<void()> onFinish_;
    bool finished_ = false;
};
