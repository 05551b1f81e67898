#pragma once
#include <QImage>
#include <QObject>
#include <QString>

namespace toolkit {

// What a screen shows in a tab bar: title, image, selected image and a badge
// text (empty: no badge).
class TabBarItem : public QObject {
    Q_OBJECT
public:
    explicit TabBarItem(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return title_; }
    QImage image() const { return image_; }
    QImage selectedImage() const { return selectedImage_; }
    QString badgeValue() const { return badge_; }
    void setTitle(const QString& title) { title_ = title; emit changed(); }
    void setImage(const QImage& image) { image_ = image; emit changed(); }
    void setSelectedImage(const QImage& image) { selectedImage_ = image; emit changed(); }
    void setBadgeValue(const QString& badge) { badge_ = badge; emit changed(); }

signals:
    void changed();

private:
    QString title_;
    QImage image_;
    QImage selectedImage_;
    QString badge_;
};

}  // namespace toolkit
