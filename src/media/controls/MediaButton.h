#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QMargins>

#include <map>

// A button as the media screens use them: an image and a title side by side
// (centred, or from the left), a stretchable background, each with a look
// per state (normal, highlighted while pressed, selected, disabled). A
// title may hold line breaks.
class MediaButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { Normal, Highlighted, Selected, Disabled };
    enum class Alignment { Center, Left };

    explicit MediaButton(QWidget* parent = nullptr);
    MediaButton(const QString& title, QWidget* parent = nullptr);

    void setImage(State state, const QImage& image);
    // A bundle image by name for the state.
    void setImageNamed(State state, const char* name);
    void setBackgroundImage(State state, const QImage& image, double leftCap = 0, double topCap = 0);
    void setTitleColor(State state, const QColor& color);
    void setBackgroundColor(const QColor& color) { background_ = color; update(); }
    void setCornerRadius(double radius) { radius_ = radius; update(); }
    void setContentAlignment(Alignment alignment) { alignment_ = alignment; update(); }
    // Moves the image left by a negative value.
    void setImageLeftInset(double inset) { imageInset_ = inset; update(); }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    State currentState() const;
    QImage currentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T>
    T lookFor(const std::map<State, T>& looks, State state) const;

    std::map<State, QImage> images_;
    std::map<State, QImage> backgrounds_;
    std::map<State, QColor> titleColors_;
    double leftCap_ = 0, topCap_ = 0;
    QColor background_ = Qt::transparent;
    double radius_ = 0;
    Alignment alignment_ = Alignment::Center;
    double imageInset_ = 0;
    bool selected_ = false;
};
