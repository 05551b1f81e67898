#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QString>

// A button drawn by its pictures alone, as the map screens' round buttons
// are: the normal picture, another while pressed, another while selected.
class MapImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MapImageButton(QWidget* parent = nullptr);

    // Pictures by resource name ("" leaves that state on the normal one).
    void setImages(const QString& normal, const QString& highlighted, const QString& selected = QString());
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The resource name of the picture drawn now.
    QString currentImageName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString normal_;
    QString highlighted_;
    QString selectedName_;
    bool selected_ = false;
};
