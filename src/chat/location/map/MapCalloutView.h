#pragma once
#include <QString>
#include <QWidget>

// The bubble over a selected annotation: its title and, when it has one, its
// subtitle, with a pointer down to the annotation. Sized to its texts (at
// most maximumWidth points wide; a long title is shortened with an ellipsis,
// a long subtitle takes a second line).
class MapCalloutView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPointerHeight = 8;
    static constexpr double kMaximumWidth = 260;

    explicit MapCalloutView(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    // The texts as drawn (shortened or broken where they had to be).
    QString shownTitle() const { return shownTitle_; }
    QStringList shownSubtitle() const { return shownSubtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString subtitle_;
    QString shownTitle_;
    QStringList shownSubtitle_;
};
