#pragma once
#include <QWidget>

// The progress ring of a voice preview: 3 points wide at the view's outer
// edge, the played part from the top clockwise in blue, the rest grey.
class VoiceGoalBar : public QWidget {
    Q_OBJECT
public:
    explicit VoiceGoalBar(QWidget* parent = nullptr);

    // Percent 0 to 100 (clamped); `animated` has no effect.
    void setPercent(int percent, bool animated = false);
    double percent() const { return percent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_ = 0;  // 0 to 1
};
