#pragma once
#include <QPlainTextEdit>

#include <functional>

// A text view that lets its owner refuse each change the user makes (typed,
// committed by an input method, pasted or deleted): the owner hears the
// range replaced (UTF-16 units) and the replacement, and a refused change
// leaves the text and the cursor as they were.
class LimitedTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using ShouldChange = std::function<bool(int location, int length, const QString& replacement)>;

    explicit LimitedTextView(QWidget* parent = nullptr);

    void setShouldChange(ShouldChange check) { shouldChange_ = std::move(check); }
    // Text set by code: not asked.
    void setText(const QString& text);
    QString text() const { return toPlainText(); }
    // The text as last accepted (while a change is being asked about, the
    // text before it).
    const QString& acceptedText() const { return accepted_; }

private:
    void checkChange();

    ShouldChange shouldChange_;
    QString accepted_;
    int acceptedCursor_ = 0;
    bool restoring_ = false;
};
