#pragma once
#include <QColor>
#include <QLabel>

class QPainter;

#include <cstdint>

// The unread badge of the contact and conversation rows: a rounded coloured
// patch with a white centred count, hidden below 1, "1" to "99", then
// "99+". Rows place it; it takes no touches.
class UnreadBadge : public QLabel {
    Q_OBJECT
public:
    explicit UnreadBadge(QWidget* parent = nullptr);

    // The text a count shows: empty below 1, the count up to 99, then "99+".
    static QString textFor(int64_t count);

    // Shows the count's text or hides the badge; the count shown.
    void setCount(int64_t count);
    int64_t count() const { return count_; }
    // The width of the shown text in the badge's font.
    double textWidth() const;
    void setFillColor(const QColor& color);
    QColor fillColor() const { return fill_; }
    void setCornerRadius(double radius);
    // Moves the centred title by the phone's title insets (left and top in
    // points; a centred title moves by half of each).
    void setTitleInsets(double left, double top);
    // The title insets of the organisation and friend rows: top 1, left 0
    // for one digit, 2 for two, 4 for "99+".
    static double leftInsetFor(int64_t count);
    // Draws a badge's patch and text into `rect` (rows that draw their own
    // badge rather than holding one).
    static void draw(QPainter& painter, const QRectF& rect, const QColor& fill, double radius, const QFont& font,
                     const QString& text, double insetLeft = 0, double insetTop = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t count_ = 0;
    QColor fill_;
    double radius_ = 9;
    double insetLeft_ = 0;
    double insetTop_ = 0;
};
