#pragma once
#include <QLineEdit>
#include <QWidget>

namespace toolkittest {

// Two fields on a screen's view, shown; the first is the one being edited
// once startEditing() gave it the focus.
struct EditedFields {
    explicit EditedFields(QWidget* view) : field(new QLineEdit(view)), other(new QLineEdit(view))
    {
        other->move(0, 40);
        field->show();
        other->show();
    }
    bool startEditing() const
    {
        field->setFocus(Qt::MouseFocusReason);
        return field->hasFocus();
    }

    QLineEdit* field;
    QLineEdit* other;
};

}  // namespace toolkittest
