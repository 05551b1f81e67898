#pragma once
#include "app/web/UIActivity.h"

#include <QPointer>

// Told when the user picks "send to a friend" on the QR card's share sheet.
class KXActivityToFriendDelegate {
public:
    virtual ~KXActivityToFriendDelegate() = default;
    virtual void performActivity() {}
};

// The QR card's "send to a friend" share action.
class KXActivityToFriend : public UIActivity {
public:
    explicit KXActivityToFriend(KXActivityToFriendDelegate* delegate, QObject* guard = nullptr)
        : delegate_(delegate), guard_(guard), guarded_(guard != nullptr) {}
    QString activityType() const override { return QStringLiteral("Zarvo.WebView.ToFriend"); }
    QString activityTitle() const override;
    QImage activityImage() const override;
    void performActivity() override;

private:
    KXActivityToFriendDelegate* delegate_;  // not retained
    QPointer<QObject> guard_;
    bool guarded_;
};
