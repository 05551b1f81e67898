#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace toolkit {

// One item of a navigation bar: a title or an image with an action, or a
// custom view that the bar shows as it is. The item owns its custom view.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    BarButtonItem(const QString& title, std::function<void()> action, QObject* parent = nullptr);
    BarButtonItem(const QImage& image, std::function<void()> action, QObject* parent = nullptr);
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return title_; }
    QImage image() const { return image_; }
    QWidget* customView() const { return customView_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setTitle(const QString& title);
    // Runs the action (what a tap on the bar's button does).
    void trigger();

signals:
    void changed();

private:
    QString title_;
    QImage image_;
    QPointer<QWidget> customView_;
    std::function<void()> action_;
    bool enabled_ = true;
};

}  // namespace toolkit
