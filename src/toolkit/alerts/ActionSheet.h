#pragma once
#include "toolkit/alerts/AlertBase.h"

#include <QPointer>

namespace toolkit {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) = 0;
};

// A sheet of choices at the bottom of the window: the destructive button
// first (index 0, when given), the other buttons, the cancel button last.
class ActionSheet : public AlertBase {
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                const QString& destructiveButtonTitle, const QStringList& otherButtonTitles = {});

    int destructiveButtonIndex() const { return destructiveIndex_; }
    ActionSheetDelegate* delegate() const;

protected:
    void reportClick(int index) override;
    void layoutBox() override;

private:
    ActionSheetDelegate* delegate_;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    int destructiveIndex_ = -1;
};

}  // namespace toolkit
