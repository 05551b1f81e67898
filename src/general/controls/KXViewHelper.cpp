/*
 * Applies the shared corner radius and left text inset to widgets.
 */
#include "general/controls/KXViewHelper.h"

#include "toolkit/core/CornerRadius.h"
#include "toolkit/input/TextField.h"

void KXViewHelper::setRadiusToView(QWidget* view)
{
    toolkit::setCornerRadius(view, kCornerRadius);
}

void KXViewHelper::setTextFieldLeftView(toolkit::TextField* textField)
{
    // A null field is ignored.
    if (!textField) return;
    auto* inset = new QWidget;
    inset->resize(static_cast<int>(kLeftInset), textField->height());
    textField->setLeftView(inset);
    textField->setLeftViewMode(toolkit::TextField::ViewMode::Always);
}
