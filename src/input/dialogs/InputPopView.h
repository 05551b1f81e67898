#pragma once
#include <QWidget>

class InputPopViewDelegate;
class QLabel;
class QTextEdit;
class StateButton;

// Asks for a short free text over a dimmed screen: a white card with a
// title, a text area and "取消" / "确定" slides up from the bottom edge and
// the text area takes the keyboard. The chat screen asks the reason of a
// chat transfer with it.
class InputPopView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSlideDuration = 0.5;

    // The frame given is not used: showInView sizes the dialog.
    explicit InputPopView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDelegate(InputPopViewDelegate* delegate) { delegate_ = delegate; }
    // Takes the view's bounds and goes on top of it.
    void showInView(QWidget* view);
    // Slides the card out, then removes the dialog.
    void close();

    QWidget* bgView() const { return bgView_; }
    QWidget* subViewBgView() const { return subViewBgView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QTextEdit* textView() const { return textView_; }
    StateButton* cancelBtn() const { return cancelBtn_; }
    StateButton* confirmBtn() const { return confirmBtn_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    void cancelled();
    void confirmed();

    InputPopViewDelegate* delegate_ = nullptr;
    QWidget* bgView_;
    QWidget* subViewBgView_;
    QLabel* titleLabel_;
    QTextEdit* textView_;
    StateButton* cancelBtn_;
    StateButton* confirmBtn_;
    bool closing_ = false;
};
