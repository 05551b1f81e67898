#pragma once
#include "toolkit/input/TextFieldDelegate.h"

#include <QSizeF>
#include <QTextEdit>

class JJTextViewDelegate;

// The input bar's text view: grows with its content up to `maxLine` lines
// (beyond that it scrolls), and asks its delegate before every edit the
// user makes (keys, input method commits, pastes) as a phone's text view
// does. Enter arrives as the replacement "\n" (the bar sends on it);
// Shift+Enter breaks the line.
class JJTextView : public QTextEdit {
    Q_OBJECT
public:
    // The text container's insets: 8 points at the top, 4 at the left.
    static constexpr double kTopInset = 8;
    static constexpr double kLeftInset = 4;

    explicit JJTextView(QWidget* parent = nullptr);

    int maxLine() const { return maxLine_; }
    void setMaxLine(int lines) { maxLine_ = lines; }
    void setDelegate(JJTextViewDelegate* delegate) { delegate_ = delegate; }
    JJTextViewDelegate* delegate() const { return delegate_; }

    // The laid-out height of the text, insets included.
    QSizeF contentSize() const { return contentSize_; }
    // Takes a new content size and grows or shrinks the view (and its
    // superview) by the change, within maxLine lines; tells the delegate.
    void setContentSize(const QSizeF& size);
    // One line of the view's font.
    double lineHeight() const;

    toolkit::TextRange selectedRange() const;
    void setSelectedRange(toolkit::TextRange range);
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Replaces `range` of the text as typing would, without asking the
    // delegate (the bar's own edits).
    void replaceRange(toolkit::TextRange range, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // A copy gives the text as it reads (emoticons as their tip names) and,
    // to a field of this program, the emoticons themselves.
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool ask(toolkit::TextRange range, const QString& replacement);
    void afterUserEdit(int changesBefore);

    int maxLine_ = 0;
    JJTextViewDelegate* delegate_ = nullptr;
    QSizeF contentSize_;
    bool measured_ = false;
    int changes_ = 0;
    bool editing_ = false;
    // Pressed while its window was not active: the focus that the window's
    // activation then hands over is that press's.
    bool pressedBeforeActivation_ = false;
};
