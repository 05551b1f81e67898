#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <map>

// A button as a phone's screens use one: per state an image (drawn at its
// own size, centred beside the title), a background image (stretched over
// the whole button, edges kept with cap insets), a title and its colour; a
// selected flag of its own; and the touch events of a control, among them
// touch-up-outside, dragging and a cancel when the system takes the press
// away (the button hides, the window loses activation, the mouse grab goes).
//
// States combine as flags; a state without its own value falls back to
// Normal (Highlighted|Selected falls back to Selected first).
class StateButton : public QWidget {
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
    enum class Align { Left, Center, Right };

    explicit StateButton(QWidget* parent = nullptr);

    void setImage(const QImage& image, int state = Normal);
    void setBackgroundImage(const QImage& image, int state = Normal, const QMargins& caps = {});
    void setTitle(const QString& title, int state = Normal);
    void setTitleColor(const QColor& color, int state = Normal);
    void setTitleFont(const QFont& font);
    void setTitleAlignment(Align align);
    // Insets of the area the image and title are centred in.
    void setContentInsets(const QMargins& insets);
    // A plain fill behind everything (none by default).
    void setFillColor(const QColor& color);

    QImage image(int state = Normal) const;
    QImage backgroundImage(int state = Normal) const;
    QString title(int state = Normal) const;
    QColor titleColor(int state = Normal) const;
    // What shows now.
    QString currentTitle() const;
    QImage currentImage() const;
    QImage currentBackgroundImage() const;
    int state() const;

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return pressed_ && inside_; }
    // Whether a press is under way.
    bool isTracking() const { return pressed_; }

    QSize sizeHint() const override;

signals:
    void touchDown(const QPoint& point);
    // Every move of a held press, and the release point before the release.
    void touchDragged(const QPoint& point);
    void touchUpInside(const QPoint& point);
    void touchUpOutside(const QPoint& point);
    void touchCancelled();
    // Touch up inside.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <class T>
    T lookup(const std::map<int, T>& values, int state, const T& none) const;
    void cancelTracking();

    std::map<int, QImage> images_;
    std::map<int, QImage> backgrounds_;
    std::map<int, QMargins> backgroundCaps_;
    std::map<int, QString> titles_;
    std::map<int, QColor> titleColors_;
    QFont font_;
    Align align_ = Align::Center;
    QMargins insets_;
    QColor fill_;
    bool selected_ = false;
    bool pressed_ = false;
    bool inside_ = false;
};
