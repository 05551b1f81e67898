#pragma once
#include <QFileDialog>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The desktop's way to pick a picture: a file dialog over the window,
// showing picture files, opened without a nested event loop. `picked` gets
// the decoded picture turned upright (its orientation tag applied); a file
// that is no picture, or a cancel, calls `cancelled`. The camera is a
// source only where the machine has one (hasCamera).
class ImageFilePicker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDialogName = "imageFilePicker";

    static ImageFilePicker* pick(QWidget* over, std::function<void(const QImage&)> picked,
                                 std::function<void()> cancelled);
    static bool hasCamera();
    // The picture of a file, upright; null when it is no picture.
    static QImage readUpright(const QString& path);

    QFileDialog* dialog() const { return dialog_; }

private:
    ImageFilePicker(QWidget* over, std::function<void(const QImage&)> picked, std::function<void()> cancelled);

    QPointer<QFileDialog> dialog_;
    std::function<void(const QImage&)> picked_;
    std::function<void()> cancelled_;
    bool answered_ = false;
};
