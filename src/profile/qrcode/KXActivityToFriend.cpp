/*
 * Gives the send-to-friend action its localized title and icon, and passes a pick on to its
 * delegate.
 */
#include "profile/qrcode/KXActivityToFriend.h"

#include "general/categories/UIImageBrom.h"
#include "general/platform/LocalizedStrings.h"

QString KXActivityToFriend::activityTitle() const
{
    return QString::fromStdString(LocalizedStrings::text("common_send_friend"));
}

QImage KXActivityToFriend::activityImage() const { return UIImageBrom::imageWithName("Action_Share@2x.png"); }

void KXActivityToFriend::performActivity()
{
    // When a guard was given, the pick is dropped once that object is destroyed, because the
    // QPointer then reads null.
    if (delegate_ && (!guarded_ || guard_)) delegate_->performActivity();
}
