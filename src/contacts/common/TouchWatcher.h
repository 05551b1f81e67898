#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QWidget;

// Tells a screen about every press inside its view before the press goes on
// to the widget under it (what a tap recogniser that refuses every touch
// does on a phone): once per press, with the point in the view.
//
// Qt hands the focus to the widget under a press before anyone watching sees
// the press; on a phone a field becomes the first responder only after the
// recogniser has seen the touch. While a screen is told of a press,
// pressFocused(field) says whether that very press put the focus into the
// field, so editing the press began is not taken for editing under way.
class TouchWatcher : public QObject {
    Q_OBJECT
public:
    TouchWatcher(QWidget* view, std::function<void(const QPointF&)> onTouch);
    ~TouchWatcher() override;

    bool pressFocused(const QWidget* field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void(const QPointF&)> onTouch_;
    quint64 lastTimestamp_ = 0;
    QPointF lastGlobal_;
    QPointer<QWidget> focusedByPress_;
};
