#pragma once
#include <QColor>
#include <QWidget>

// A row of dots, one per page, the current one in its own colour. A click
// on the left or right half moves one page back or forward and emits
// pageChanged.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    void setNumberOfPages(int pages);
    int numberOfPages() const { return pages_; }
    void setCurrentPage(int page);
    int currentPage() const { return current_; }
    void setPageIndicatorTintColor(const QColor& color);
    void setCurrentPageIndicatorTintColor(const QColor& color);

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    QColor tint_ = QColor(0xC7, 0xC7, 0xCC);
    QColor currentTint_ = Qt::black;
};
