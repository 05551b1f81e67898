#pragma once
#include "toolkit/alerts/AlertBase.h"

#include <QPointer>

namespace toolkit {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) = 0;
};

// A centred alert: title, message, the cancel button at index 0 (when given)
// and the other buttons after it. Two buttons stand side by side, more are
// stacked. A delegate that is a QObject is not called once it is destroyed.
class AlertView : public AlertBase {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});

    AlertViewDelegate* delegate() const;

protected:
    void reportClick(int index) override;
    void layoutBox() override;

private:
    AlertViewDelegate* delegate_;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};

}  // namespace toolkit
