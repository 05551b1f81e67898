#pragma once
// Drives screens in tests the way a user would: finds widgets by object name
// or shown text, taps them where they are on screen (a covered or hidden
// widget is a test failure, not a silent click), long-presses on the clock,
// types through an input method commit (so Chinese arrives as it would from
// a real input method), presses alert buttons, reads what is shown and
// saves a window as a PNG in the build folder.
#include "toolkit/alerts/AlertRecorder.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <ostream>

namespace base {
class VirtualClock;
}

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qttest {

// The test program's virtual clock (the test main installs one).
std::shared_ptr<base::VirtualClock> virtualClock();

class ScreenDriver {
public:
    // Looks in `root` and its children, or in every visible top-level window.
    explicit ScreenDriver(QWidget* root = nullptr) : root_(root) {}

    // Delivers what is pending: posted events, deferred deletes and the main queue.
    static void settle();
    // Moves the virtual clock (timers and animations fire), then settles.
    static void advance(double seconds);
    // Settles and lets real time pass (network replies, other processes)
    // until `done` or the time is up.
    static bool waitUntil(const std::function<bool()>& done, double seconds = 10);

    QWidget* find(const QString& objectName) const;
    template <class T>
    T* find(const QString& objectName) const {
        return qobject_cast<T*>(find(objectName));
    }
    // The visible label, button, field or bar item showing exactly `text`,
    // topmost first.
    QWidget* findByText(const QString& text) const;
    // Every text shown: labels, buttons, fields, in window order.
    QStringList visibleTexts() const;
    static QString textOf(const QWidget* widget);
    // Visible and not hidden behind another widget at its centre.
    bool isShown(const QWidget* widget) const;
    // The shown texts (labels, buttons, fields) that do not fit where they
    // are drawn: wider or taller than their own frame (as the widget's font
    // lays them out, a wrapped label at its width), or reaching past an
    // enclosing widget or the window. One line each: class, object name,
    // text and why. Empty when every text is whole. Labels that lay their
    // text out themselves (CTLabel) are left to their own tests.
    QStringList clippedTexts() const;

    bool tap(QWidget* widget);
    bool tap(const QString& objectNameOrText);
    bool tapAt(QWidget* window, const QPoint& point);
    // Presses at `from` (a point of `window`), moves the pointer to `to` in
    // `steps` even steps and lets go there, through the window system as a
    // mouse does: the widget under the press gets it and what follows.
    bool dragAt(QWidget* window, const QPoint& from, const QPoint& to, int steps = 8);
    bool doubleTap(QWidget* widget);
    bool longPress(QWidget* widget, double seconds = 0.6);
    // Focuses the field and commits `text` as an input method does.
    bool type(QWidget* field, const QString& text);
    bool pressKey(QWidget* widget, int key);

    std::vector<std::shared_ptr<toolkit::AlertRecord>> openAlerts() const;
    std::shared_ptr<toolkit::AlertRecord> lastAlert() const;
    // Taps the button of that title on the topmost open alert or sheet having it.
    bool pressAlertButton(const QString& title);

    // The window drawn into ZARVO_BINARY_DIR/screens/<name>.png; its path.
    static QString savePng(QWidget* window, const QString& name);

private:
    QList<QWidget*> roots() const;
    QWidget* hitTarget(QWidget* widget, QPoint* local, QString* why) const;

    QWidget* root_;
};

}  // namespace qttest
