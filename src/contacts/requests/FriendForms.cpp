/*
 * Gives the friend request forms a shared setup and a shared alert for an empty answer.
 */
#include "contacts/requests/FriendForms.h"

#include "general/categories/UIColorUtility.h"
#include "general/platform/LocalizedStrings.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/ViewController.h"

void FriendForms::setUp(toolkit::ViewController* form, std::function<void()> send) {
    toolkit::setBackgroundColor(form, UIColorUtility::zarvoTableDefaultColor());
    form->setTitle(QStringLiteral("好友验证"));
    // The send callback runs on each tap of the item.
    auto* item = new toolkit::BarButtonItem(QString::fromStdString(LocalizedStrings::text("common_send")), std::move(send));
    item->setObjectName("sendItem");
    form->navigationItem()->setRightBarButtonItem(item);
}

// One-button alert with no delegate; it only informs.
void FriendForms::alertEmptyAnswer() {
    (new toolkit::AlertView(QStringLiteral("提示"), QStringLiteral("请输入答案内容。"), nullptr, QStringLiteral("确定")))->show();
}
