/*
 * Wraps a non-blocking file dialog in a self-deleting object. pick() creates the object, opens the
 * dialog and returns at once. The finished handler decodes the chosen file, calls at most one of
 * the two callbacks, then schedules the object's deletion.
 */
#include "profile/common/ImageFilePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QStandardPaths>

ImageFilePicker::ImageFilePicker(QWidget* over, std::function<void(const QImage&)> picked,
                                 std::function<void()> cancelled)
    : QObject(over), picked_(std::move(picked)), cancelled_(std::move(cancelled))
{
    dialog_ = new QFileDialog(over ? over->window() : nullptr, QString::fromUtf8("选择图片"),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                              QString::fromUtf8("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    dialog_->setObjectName(kDialogName);
    dialog_->setFileMode(QFileDialog::ExistingFile);
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog deletes itself on close, and dialog_ is a QPointer that then reads null, hence
    // the check in the handler.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QDialog::finished, this, [this](int result) {
        // Answers only once, even if finished is emitted again.
        if (answered_) return;
        answered_ = true;
        const QStringList files = dialog_ ? dialog_->selectedFiles() : QStringList();
        // A rejected dialog, an empty selection and a file that does not decode all end as
        // cancelled.
        const QImage image = result == QDialog::Accepted && !files.isEmpty() ? readUpright(files.front()) : QImage();
        if (image.isNull()) {
            if (cancelled_) cancelled_();
        } else if (picked_) {
            picked_(image);
        }
        deleteLater();
    });
}

ImageFilePicker* ImageFilePicker::pick(QWidget* over, std::function<void(const QImage&)> picked,
                                       std::function<void()> cancelled)
{
    auto* picker = new ImageFilePicker(over, std::move(picked), std::move(cancelled));
    picker->dialog_->open();
    return picker;
}

bool ImageFilePicker::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

QImage ImageFilePicker::readUpright(const QString& path)
{
    QImageReader reader(path);
    // Applies the file's orientation tag; read() returns a null image on failure.
    reader.setAutoTransform(true);
    return reader.read();
}
