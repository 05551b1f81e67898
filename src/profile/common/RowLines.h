#pragma once
#include <QObject>

class QWidget;

// The thin lines the profile lists draw over a row: a top line across the
// whole row and a separator along its bottom from x 10 to the right edge,
// both 0.5 points of the table colour (0xF4F4F4) unless told otherwise.
// Kept on the row (over its content) and placed again whenever it resizes.
class RowLines : public QObject {
    Q_OBJECT
public:
    // The row's lines, made on first use.
    static RowLines* of(QWidget* row);

    void setTopLineShown(bool shown);
    void setSeparatorShown(bool shown);
    void setSeparatorInset(double inset);
    void setColor(const QColor& color);
    QWidget* topLine() const { return top_; }
    QWidget* separator() const { return bottom_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RowLines(QWidget* row);
    void place();

    QWidget* row_;
    QWidget* top_;
    QWidget* bottom_;
    double inset_ = 10;
};
