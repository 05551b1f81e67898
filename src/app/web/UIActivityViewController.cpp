/*
 * Shows the activities' titles on an action sheet in vector order, so a clicked index picks the
 * activity at that position. The controller owns the activities and watches the sheet only through
 * a guarded pointer.
 */
#include "app/web/UIActivityViewController.h"

#include "toolkit/alerts/ActionSheet.h"

UIActivityViewController::UIActivityViewController(std::vector<std::unique_ptr<UIActivity>> activities,
                                                   QObject* parent)
    : QObject(parent), activities_(std::move(activities)) {}

UIActivityViewController::~UIActivityViewController() {
    if (sheet_) sheet_->deleteLater();
}

bool UIActivityViewController::isShown() const { return sheet_ && sheet_->isShown(); }

void UIActivityViewController::present() {
    QStringList titles;
    for (const auto& a : activities_) titles << a->activityTitle();
    sheet_ = new toolkit::ActionSheet(QString(), nullptr, QString::fromUtf8("取消"), QString(), titles);
    sheet_->setObjectName("activitySheet");
    QPointer<UIActivityViewController> self(this);
    // An index outside the list, as from cancel, leaves the type empty, so the completion gets
    // false. The guard is checked again because performActivity may destroy this controller.
    sheet_->setOnClicked([self](int index) {
        if (!self) return;
        QString type;
        if (index >= 0 && index < static_cast<int>(self->activities_.size())) {
            type = self->activities_[static_cast<size_t>(index)]->activityType();
            self->activities_[static_cast<size_t>(index)]->performActivity();
        }
        if (self && self->completion_) self->completion_(type, !type.isEmpty());
    });
    sheet_->show();
}
