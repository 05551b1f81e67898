#pragma once
#include "toolkit/alerts/AlertView.h"

namespace toolkit {
class TextField;
}

// An alert with one plain text field between its message and its buttons
// (the system's text-entry alert). The field takes the keyboard when shown.
class TextInputAlert : public toolkit::AlertView {
    Q_OBJECT
public:
    TextInputAlert(const QString& title, const QString& message, const QString& placeholder,
                   const QString& cancelButtonTitle, const QStringList& otherButtonTitles);
    toolkit::TextField* textField() const { return field_; }
    QString text() const;

protected:
    void layoutBox() override;

private:
    toolkit::TextField* field_;
};
