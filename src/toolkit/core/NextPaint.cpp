#include "toolkit/core/NextPaint.h"

#include "toolkit/core/GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace toolkit {

namespace {

// Watches the window for the event that paints it, then queues the call
// behind it. Owned by the widget the call belongs to.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* owner, std::function<void()> call)
        : QObject(owner), window_(owner->window()), call_(std::move(call)) {
        if (window_->isVisible()) window_->installEventFilter(this);
        else runSoon();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // The window paints while it handles this event; what is queued now
        // runs once it has.
        if (event->type() == QEvent::UpdateRequest && !queued_) runSoon();
        return false;
    }

private:
    void runSoon() {
        queued_ = true;
        if (window_) window_->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::function<void()> call = std::move(call_);
                deleteLater();
                call();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> window_;
    std::function<void()> call_;
    bool queued_ = false;
};

// Runs its call when the low-priority event it posted comes round. Owned by
// the widget the call belongs to: its event goes with it.
class PendingCall : public QObject {
public:
    PendingCall(QWidget* owner, std::function<void()> call) : QObject(owner), call_(std::move(call)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        std::function<void()> call = std::move(call_);
        deleteLater();
        if (call) call();
        return true;
    }

private:
    std::function<void()> call_;
};

}  // namespace

void NextPaint::afterPending(QWidget* widget, std::function<void()> call) {
    TK_REQUIRE_GUI_THREAD();
    if (!widget || !call) return;
    new PendingCall(widget, std::move(call));
}

void NextPaint::after(QWidget* widget, std::function<void()> call) {
    TK_REQUIRE_GUI_THREAD();
    if (!widget || !call) return;
    new PaintWatch(widget, std::move(call));
}

void NextPaint::takeInWidgetsShown() {
    TK_REQUIRE_GUI_THREAD();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

}  // namespace toolkit
