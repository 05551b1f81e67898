#pragma once
#include "toolkit/input/TextFieldDelegate.h"

class JJTextView;
class QString;

// What the growing text view tells its owner (the input bar): the editing
// events of a text view and, beyond them, how much its height changed.
class JJTextViewDelegate {
public:
    virtual ~JJTextViewDelegate() = default;

    // The text view grew or shrank by `change` points (whole points).
    virtual void textViewHeightChanged(JJTextView* textView, int change) {}
    // Asked before every edit: `replacement` is to replace `range`. An edit
    // refused here does not happen.
    virtual bool textViewShouldChangeTextInRange(JJTextView* textView, toolkit::TextRange range, const QString& replacement)
    {
        return true;
    }
    virtual void textViewDidChange(JJTextView* textView) {}
    virtual bool textViewShouldBeginEditing(JJTextView* textView) { return true; }
    virtual bool textViewShouldEndEditing(JJTextView* textView) { return true; }
    virtual void textViewDidBeginEditing(JJTextView* textView) {}
    virtual void textViewDidEndEditing(JJTextView* textView) {}
};
