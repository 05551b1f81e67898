/*
 * Drives a Qt widget tree from tests. The finders walk the roots, which are either one given root
 * or every visible top-level widget, and read widget text through textOf. Inputs go through QTest
 * or an input method event, and every input that sends events ends with settle() so the test sees
 * its effects. hitTarget is shared by tap, doubleTap, longPress and isShown: it picks the point a
 * user would click and refuses a widget that is hidden, outside its window or covered. Time moves
 * only through the shared virtual clock in advance(), except in waitUntil, which waits in real
 * time. clippedTexts measures each text with textBox and compares it with the widget and its
 * ancestors, and the alert helpers read the shared AlertRecorder.
 */
#include "qtsupport/ScreenDriver.h"

#include "base/Clock.h"
#include "base/MainQueue.h"
#include "base/VirtualClock.h"
#include "toolkit/alerts/AlertBase.h"
#include "toolkit/drawing/WidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace qttest {

// dynamic_pointer_cast gives null when no clock is shared or the shared one is another kind. In
// that case a new virtual clock is installed, so every later call returns that same clock.
std::shared_ptr<base::VirtualClock> virtualClock() {
    auto clock = std::dynamic_pointer_cast<base::VirtualClock>(base::Clock::shared());
    if (!clock) {
        clock = std::make_shared<base::VirtualClock>();
        base::Clock::setShared(clock);
    }
    return clock;
}

// Four rounds are run because delivering one round can post more events or queue more main-queue
// work; whatever a chain still adds in the fourth round stays pending. Deferred deletes are sent
// explicitly, since deleteLater objects are otherwise removed only when control returns to an
// event loop. The main queue is drained last in each round, so the events its work posts go out in
// the next round.
void ScreenDriver::settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        base::MainQueue::shared()->drain();
    }
}

// Settling first runs what is already pending at the current time. Settling afterwards delivers
// what the clock move made due, such as timers that fired.
void ScreenDriver::advance(double seconds) {
    settle();
    virtualClock()->advance(seconds);
    settle();
}

// Counts real milliseconds, not the virtual clock: 10 seconds is a budget of 10000 ms. The
// condition is checked after each settle and before the time check, so a condition met in the last
// round still returns true. Between rounds, qWait(10) lets real time pass while Qt keeps
// processing events.
bool ScreenDriver::waitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        settle();
        if (done()) return true;
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(10);
    }
}

// A given root is returned even when it is hidden. Without one, only visible top-level widgets are
// searched.
QList<QWidget*> ScreenDriver::roots() const {
    if (root_) return {root_};
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.push_back(w);
    return out;
}

// When several visible widgets share the name, the last one found wins, across roots too. Hidden
// widgets are skipped, and nullptr means none matched. Each root is compared itself, then its
// descendants at any depth.
QWidget* ScreenDriver::find(const QString& objectName) const {
    QWidget* found = nullptr;
    for (QWidget* r : roots()) {
        if (r->objectName() == objectName && r->isVisible()) found = r;
        for (QWidget* w : r->findChildren<QWidget*>(objectName))
            if (w->isVisible()) found = w;  // the last one is the one drawn on top
    }
    return found;
}

// Widgets of any other class give an empty string. QCheckBox and QRadioButton are
// QAbstractButtons, so their captions come back through the button branch.
QString ScreenDriver::textOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}

// Only the descendants of each root are compared, not the root itself. An empty text matches any
// visible widget whose textOf is empty, and the last such widget is returned.
QWidget* ScreenDriver::findByText(const QString& text) const {
    QWidget* found = nullptr;
    for (QWidget* r : roots())
        for (QWidget* w : r->findChildren<QWidget*>())
            if (w->isVisible() && textOf(w) == text) found = w;
    return found;
}

// Widgets with empty text are left out, and so are the roots themselves.
QStringList ScreenDriver::visibleTexts() const {
    QStringList out;
    for (QWidget* r : roots())
        for (QWidget* w : r->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const QString t = textOf(w);
            if (!t.isEmpty()) out << t;
        }
    return out;
}

// Precondition: local and why must be valid pointers, because they are written without a check. On
// success, local holds the click point in the returned widget's own coordinates.
QWidget* ScreenDriver::hitTarget(QWidget* widget, QPoint* local, QString* why) const {
    if (!widget) {
        *why = "no such widget";
        return nullptr;
    }
    if (!widget->isVisible()) {
        *why = "not visible";
        return nullptr;
    }
    // A 100 x 30 button is clicked at (49, 14), because QRect's centre rounds down.
    QPoint point = widget->rect().center();
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        // Only the mark and the text take the click, not the whole width.
        QStyleOptionButton option;
        option.initFrom(widget);
        const auto element = qobject_cast<QCheckBox*>(widget) ? QStyle::SE_CheckBoxIndicator
                                                              : QStyle::SE_RadioButtonIndicator;
        // The indicator rectangle comes from the widget's own style, so the click point follows
        // whatever style is in use.
        point = widget->style()->subElementRect(element, &option, widget).center();
    }
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, point);
    if (!window->rect().contains(inWindow)) {
        *why = "outside its window";
        return nullptr;
    }
    // childAt finds the deepest visible child at the point; when there is none, the window itself
    // counts.
    QWidget* hit = window->childAt(inWindow);
    if (!hit) hit = window;
    // A descendant of the widget, such as a label placed inside it, still counts. The click then
    // goes to that descendant, as a real click would.
    if (hit != widget && !widget->isAncestorOf(hit)) {
        *why = QStringLiteral("covered by %1 \"%2\"")
                   .arg(QString::fromLatin1(hit->metaObject()->className()), hit->objectName());
        return nullptr;
    }
    *local = hit->mapFrom(window, inWindow);
    return hit;
}

// Only the click point is tested (the centre, or the mark of a check or radio box), so a widget
// covered elsewhere still counts as shown.
bool ScreenDriver::isShown(const QWidget* widget) const {
    QPoint local;
    QString why;
    return hitTarget(const_cast<QWidget*>(widget), &local, &why) != nullptr;
}

namespace {

// Where a widget draws its text, in its own coordinates, as its font lays
// it out; an empty rectangle for widgets without text.
QRectF textBox(const QWidget* w, const QString& text) {
    const QFontMetricsF fm(w->font());
    // Rich text gets an empty box, which clippedTexts skips.
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return {};  // laid out as a document: not measured here
        // The label's margin is taken off every side of its contents rectangle.
        const QRectF area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        QSizeF need;
        // Wrapped text is laid out at the available width with unlimited height, and its width is
        // capped at that width, so only its height can overflow.
        if (label->wordWrap()) {
            const QRectF bound =
                fm.boundingRect(QRectF(0, 0, area.width(), 1e6), int(Qt::TextWordWrap) | int(label->alignment()), text);
            need = QSizeF(std::min(bound.width(), area.width()), bound.height());
        } else {
            // Unwrapped text gets its natural size, laid out in a huge box so that nothing wraps.
            const QRectF bound = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), int(Qt::AlignLeft | Qt::AlignTop), text);
            need = bound.size();
        }
        // The needed size is placed in the area by the label's alignment, so a centred text that
        // is too wide sticks out on both sides.
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), need.toSize(), area.toRect());
    }
    // Example: with a font 16 pixels high and a text area 30 pixels high starting at y 0, the box
    // starts at 15 - 8 = 7.
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QMargins m = edit->textMargins();
        const QRectF area = QRectF(edit->contentsRect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        // A field scrolls sideways: only the height must fit.
        return QRectF(area.x(), area.center().y() - fm.height() / 2, std::min(area.width(), fm.horizontalAdvance(text)),
                      fm.height());
    }
    // Button text is allowed 4 extra pixels of width. It is centred in the whole button, or, for
    // check and radio boxes, in the contents sub-element beside the mark.
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QSizeF need(fm.horizontalAdvance(text) + 4, fm.height());
        QRectF area = button->rect();
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const auto element = qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            area = button->style()->subElementRect(element, &option, button);
        }
        return QRectF(area.center().x() - need.width() / 2, area.center().y() - need.height() / 2, need.width(), need.height());
    }
    // Other widgets have no measured text.
    return {};
}

}  // namespace

// Each finding is one line. For example, a 100 x 30 label named title showing Hello whose text
// needs 120.4 x 16 gives: QLabel "title" "Hello": needs 120.4 x 16.0, has 100 x 30.
QStringList ScreenDriver::clippedTexts() const {
    // Half a point of slack for rounding between font metrics and frames.
    constexpr double kSlack = 0.5;
    QStringList out;
    for (QWidget* r : roots()) {
        QList<QWidget*> all = r->findChildren<QWidget*>();
        // The root is prepended so that a root which is itself a label or button is checked too.
        all.prepend(r);
        for (QWidget* w : all) {
            // The test is by class name through inherits(), so subclasses of CTLabel are skipped
            // as well.
            if (!w->isVisible() || w->inherits("CTLabel")) continue;
            // An empty line edit is measured by its placeholder text.
            const QString text = qobject_cast<const QLineEdit*>(w) && textOf(w).isEmpty()
                                     ? qobject_cast<const QLineEdit*>(w)->placeholderText()
                                     : textOf(w);
            // Text edits are never measured.
            if (text.isEmpty() || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) continue;
            const QRectF box = textBox(w, text);
            if (box.isEmpty()) continue;
            QString why;
            // The widget's own rectangle is grown by the slack on all four sides before the
            // containment test.
            const QRectF own = QRectF(w->rect()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (!own.contains(box)) {
                why = QStringLiteral("needs %1 x %2, has %3 x %4")
                          .arg(box.width(), 0, 'f', 1).arg(box.height(), 0, 'f', 1).arg(w->width()).arg(w->height());
            } else {
                // The box is checked against each ancestor in turn, up to and including the root,
                // and the first ancestor it reaches past is named. For the root itself, the walk
                // starts above it and goes on to its top-level ancestor.
                for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
                    // Only the top-left corner is mapped, after rounding to whole pixels; the size
                    // is kept as it is.
                    const QRectF inUp = QRectF(w->mapTo(up, box.topLeft().toPoint()), box.size());
                    if (!QRectF(up->rect()).adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inUp)) {
                        why = QStringLiteral("reaches past %1 \"%2\"")
                                  .arg(QString::fromLatin1(up->metaObject()->className()), up->objectName());
                        break;
                    }
                    if (up == r) break;
                }
            }
            if (!why.isEmpty())
                out << QStringLiteral("%1 \"%2\" \"%3\": %4")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text, why);
        }
    }
    return out;
}

// A widget that hitTarget refuses is a test failure. A disabled widget is not a failure: it
// returns false and no click is sent.
bool ScreenDriver::tap(QWidget* widget) {
    QPoint local;
    QString why;
    QWidget* hit = hitTarget(widget, &local, &why);
    if (!hit) {
        ADD_FAILURE() << "cannot tap " << (widget ? qPrintable(widget->objectName()) : "nothing")
                      << ": " << qPrintable(why);
        return false;
    }
    if (!widget->isEnabled()) return false;
    QTest::mouseClick(hit, Qt::LeftButton, {}, local);
    settle();
    return true;
}

// The object name is tried first, so a widget with that name wins over another widget showing it
// as text.
bool ScreenDriver::tap(const QString& objectNameOrText) {
    QWidget* w = find(objectNameOrText);
    if (!w) w = findByText(objectNameOrText);
    if (!w) {
        ADD_FAILURE() << "nothing named or showing \"" << qPrintable(objectNameOrText) << "\" to tap";
        return false;
    }
    return tap(w);
}

// There is no visibility or cover check here. The deepest child at `point`, given in `window`'s
// coordinates, gets the click, and the call always returns true.
bool ScreenDriver::tapAt(QWidget* window, const QPoint& point) {
    QWidget* hit = window->childAt(point);
    if (!hit) hit = window;
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, point));
    settle();
    return true;
}

// `from` and `to` are mapped from `window` to its top-level widget, because the events are sent to
// the top-level QWindow in that widget's coordinates.
bool ScreenDriver::dragAt(QWidget* window, const QPoint& from, const QPoint& to, int steps) {
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (!handle || !top->isVisible()) {
        ADD_FAILURE() << "cannot drag: the window is not shown";
        return false;
    }
    const QPoint a = window->mapTo(top, from);
    const QPoint b = window->mapTo(top, to);
    // Fewer than one step becomes one: a press, a single move straight to `to`, then the release.
    steps = std::max(1, steps);
    QTest::mousePress(handle, Qt::LeftButton, {}, a);
    // Each step covers a fraction of the way, and QPoint division rounds. From (0, 0) to (100, 0)
    // in 8 steps, the third move lands at (38, 0), and the last move always lands at `to`.
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(handle, a + (b - a) * i / steps);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, b);
    settle();
    return true;
}

// Both clicks hit the same point. Between them, the virtual clock moves 0.1 s, with a settle
// before and after the move.
bool ScreenDriver::doubleTap(QWidget* widget) {
    QPoint local;
    QString why;
    QWidget* hit = hitTarget(widget, &local, &why);
    if (!hit) {
        ADD_FAILURE() << "cannot double-tap: " << qPrintable(why);
        return false;
    }
    QTest::mouseClick(hit, Qt::LeftButton, {}, local);
    advance(0.1);
    QTest::mouseClick(hit, Qt::LeftButton, {}, local);
    settle();
    return true;
}

bool ScreenDriver::longPress(QWidget* widget, double seconds) {
    QPoint local;
    QString why;
    QWidget* hit = hitTarget(widget, &local, &why);
    if (!hit) {
        ADD_FAILURE() << "cannot long-press: " << qPrintable(why);
        return false;
    }
    QTest::mousePress(hit, Qt::LeftButton, {}, local);
    // The press is held while the virtual clock moves `seconds`, so clock-driven timers fire
    // during the hold; events are settled on both sides of the move.
    advance(seconds);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, local);
    settle();
    return true;
}

// A missing, hidden or disabled field is a test failure.
bool ScreenDriver::type(QWidget* field, const QString& text) {
    if (!field || !field->isVisible() || !field->isEnabled()) {
        ADD_FAILURE() << "cannot type into a missing, hidden or disabled field";
        return false;
    }
    // The window is activated and the field focused first, so the field is in the state a real
    // input method would type into. The commit itself is sent to the field directly.
    field->window()->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    // A commit with no preedit string inserts the whole text at once, without key events.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
    settle();
    return true;
}

// A null widget returns false without recording a failure. `key` is cast to Qt::Key, so it must be
// one of that enum's values.
bool ScreenDriver::pressKey(QWidget* widget, int key) {
    if (!widget) return false;
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
    settle();
    return true;
}

std::vector<std::shared_ptr<toolkit::AlertRecord>> ScreenDriver::openAlerts() const {
    return toolkit::AlertRecorder::shared().open();
}

std::shared_ptr<toolkit::AlertRecord> ScreenDriver::lastAlert() const {
    return toolkit::AlertRecorder::shared().last();
}

bool ScreenDriver::pressAlertButton(const QString& title) {
    const auto open = openAlerts();
    // Alerts are searched from the end of the recorder's open list backwards; one without a view,
    // or without a button of exactly that title, is passed over.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const int index = (*it)->buttons.indexOf(title);
        if (index < 0 || !(*it)->view) continue;
        // The first match decides the result: if its button cannot be tapped, the call returns
        // false and no earlier alert is tried.
        return tap((*it)->view->buttonAtIndex(index));
    }
    ADD_FAILURE() << "no open alert has a button \"" << qPrintable(title) << "\"";
    return false;
}

QString ScreenDriver::savePng(QWidget* window, const QString& name) {
    // Settling first delivers posted events, such as pending layout requests, before the grab.
    settle();
    const QString dir = QStringLiteral(ZARVO_BINARY_DIR) + "/screens";
    // The screens folder is made when it is missing; mkpath also succeeds when the folder already
    // exists.
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    // A failed write is a test failure, but the path is returned either way.
    if (!toolkit::WidgetSnapshot::grab(window).toImage().save(path)) ADD_FAILURE() << "could not write " << qPrintable(path);
    return path;
}

}  // namespace qttest
