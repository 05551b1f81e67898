#pragma once
#include <QWidget>

// A thin progress bar: a light track and a blue fill from the left.
class ThinProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ThinProgressView(QWidget* parent = nullptr);

    // 0 to 1.
    void setProgress(double progress);
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};
