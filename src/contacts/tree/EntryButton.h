#pragma once
#include <QAbstractButton>
#include <QImage>

// A square entry button of the contacts tab and the forwarding picker: its
// icon near the top, its title in black centred under the icon.
class EntryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kIconSide = 38;

    EntryButton(const QImage& icon, const QString& title, QWidget* parent = nullptr);

    // Where the icon's top-left corner and the title's top stand.
    void setIconOrigin(const QPointF& origin);
    void setTitleTop(double top);
    QPointF iconOrigin() const { return iconOrigin_; }
    double titleTop() const { return titleTop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage icon_;
    QPointF iconOrigin_{19, 15};
    double titleTop_ = 57;
};
