#pragma once
#include <QColor>
#include <QWidget>

// A row of page dots, the current one darker; a click left or right of the
// current dot moves one page that way (valueChanged).
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    void setPageIndicatorTintColor(const QColor& color);
    void setCurrentPageIndicatorTintColor(const QColor& color);

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    QColor dot_ = Qt::lightGray;
    QColor currentDot_ = Qt::gray;
};
