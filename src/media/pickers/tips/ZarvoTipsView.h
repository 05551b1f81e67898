#pragma once
#include <QWidget>

class QLabel;
namespace toolkit {
class ImageView;
}

// The pickers' short notice of a refused tap: a dark rounded box with a
// failure icon and a text, 64 points above the host's centre, removing
// itself after one second of the project's clock.
class ZarvoTipsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 240;
    static constexpr double kHeight = 110;
    static constexpr double kShowTime = 1.0;

    static ZarvoTipsView* showTipsInView(const QString& text, QWidget* view);

    explicit ZarvoTipsView(QWidget* parent = nullptr);
    void showTips(const QString& text);
    void dismiss();
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    toolkit::ImageView* iconImageView_;
    QLabel* titleLabel_;
};
