#pragma once
#include "toolkit/alerts/AlertRecorder.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QFrame;

namespace toolkit {

// What alerts and action sheets share: a title, a message, buttons by index,
// a tag, a click callback; shown over the key window without a nested event
// loop (show returns at once), recorded in the AlertRecorder, closed and
// deleted after a button is pressed. Buttons are "alertButton0", ...
// While it shows it holds the keyboard focus, so typing reaches no field
// below it; the field that had the focus has it back when it goes.
class AlertBase : public QWidget {
    Q_OBJECT
public:
    ~AlertBase() override;

    QString title() const { return title_; }
    QString message() const { return message_; }
    int tag() const { return tag_; }
    void setTag(int tag);
    int numberOfButtons() const { return static_cast<int>(titles_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    QAbstractButton* buttonAtIndex(int index) const;
    void setOnClicked(std::function<void(int)> clicked) { onClicked_ = std::move(clicked); }

    void show();
    bool isShown() const { return shown_; }
    // As if the button were pressed: reports the index, then closes.
    void dismissWithClickedButtonIndex(int index, bool animated = true);

protected:
    AlertBase(AlertRecord::Kind kind, const QString& title, const QString& message);
    void setButtons(const QStringList& titles, int cancelIndex);
    virtual void reportClick(int index) = 0;
    virtual void layoutBox() = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Tab stays inside the alert: nothing below it takes the focus.
    bool focusNextPrevChild(bool next) override;

    QFrame* box_;
    QLabel* titleLabel_;
    QLabel* messageLabel_;
    QList<QAbstractButton*> buttons_;

private:
    AlertRecord::Kind kind_;
    QString title_;
    QString message_;
    QStringList titles_;
    int cancelIndex_ = -1;
    int tag_ = 0;
    bool shown_ = false;
    bool closing_ = false;
    std::function<void(int)> onClicked_;
    std::shared_ptr<AlertRecord> record_;
    // What had the focus when the alert came, to have it back when it goes.
    QPointer<QWidget> focusBefore_;
};

}  // namespace toolkit
