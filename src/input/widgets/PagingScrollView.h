#pragma once
#include <QPointF>
#include <QSizeF>
#include <QWidget>

// A horizontally scrolling view as the panels use one: its content is a
// plain widget (contentView) of contentSize, moved by the content offset.
// Dragging with the mouse or turning the wheel scrolls; with paging on, a
// drag ends on the nearest page (one view width each). No scroll bars.
// A drag may start on a button of the content, as a finger does on a page
// of faces: once it has gone sideways past a few points the view takes it
// over and the button's press is cancelled (no click); a press that stays
// put is the button's.
class PagingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);

    QWidget* contentView() const { return content_; }
    void setContentSize(const QSizeF& size);
    QSizeF contentSize() const { return contentSize_; }
    QPointF contentOffset() const { return offset_; }
    // Clamped to the content; animated over 0.3 s on the project's clock.
    void setContentOffset(const QPointF& offset, bool animated = false);
    void setPagingEnabled(bool on) { paging_ = on; }
    bool isPagingEnabled() const { return paging_; }
    // The page the offset stands on (whole view widths).
    int currentPage() const;
    // Removes every child of the content view.
    void removeContent();

signals:
    void didScroll(const QPointF& offset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOffset(const QPointF& offset);
    QPointF clamped(const QPointF& offset) const;
    void settle();
    // Watches `object` and the widgets below it for presses that become drags.
    void watch(QObject* object);
    void beginDrag(const QPointF& globalPosition);
    void dragTo(const QPointF& globalPosition);

    QWidget* content_;
    QSizeF contentSize_;
    QPointF offset_;
    bool paging_ = false;
    bool dragging_ = false;
    bool moved_ = false;
    QPointF pressAt_;
    QPointF pressOffset_;
    bool childDrag_ = false;  // a drag that began on a child and was taken from it
};
