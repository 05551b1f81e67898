#pragma once
#include <QAbstractButton>
#include <QImage>

// A button that is only a picture (another one while pressed), centred in
// its frame at the picture's own size.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(const QImage& normal, const QImage& highlighted, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage normal_;
    QImage highlighted_;
};
