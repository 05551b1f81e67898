/*
 * Shows a busy overlay while one agreed friend request awaits its answer. begin starts the wait
 * and a timer, and both the matching presence notification and the timer end it through end. A
 * success runs the callback; a failure or a timeout shows an alert. The notification observer and
 * the delayed calls are keyed by this object and released in the destructor.
 */
#include "contacts/requests/FriendAnswerWait.h"

#include "general/controls/ProgressHUD.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/DelayedCalls.h"

#include "base/NotificationCenter.h"

namespace {

void showAnswerAlert(const QString& message) {
    (new toolkit::AlertView(QStringLiteral("提示"), message, nullptr, QStringLiteral("确定")))->show();
}

}  // namespace

FriendAnswerWait::FriendAnswerWait(QWidget* view, std::function<void()> onSuccess, QObject* parent)
    : QObject(parent), view_(view), onSuccess_(std::move(onSuccess)) {
    // The QPointer makes a notification delivered after destruction a no-op.
    QPointer<FriendAnswerWait> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kFriendPresence,
        [self](const base::Notification& note) {
            if (self) self->onFriendPresence(note.object, note.userInfo);
        },
        this);
}

FriendAnswerWait::~FriendAnswerWait() {
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // Drops a pending time-out so it cannot call timedOut on a freed object.
    toolkit::DelayedCalls::cancelAll(this);
}

void FriendAnswerWait::begin(const std::string& jid) {
    jid_ = jid;
    waiting_ = true;
    // view_ is a QPointer: if the view is gone, the wait still runs without an overlay. An overlay
    // already on the view is reused.
    if (view_) {
        ProgressHUD* hud = ProgressHUD::HUDForView(view_);
        if (!hud) {
            hud = new ProgressHUD(view_);
            hud->setObjectName("progressHUD");
            hud->setMinSize(QSizeF(120, 120));
            hud->setMinShowTime(1);
            hud->setDetailsLabelText(QStringLiteral("请稍等..."));
            // Kept on the view after hiding, so the next begin finds and reuses it.
            hud->setRemoveFromSuperViewOnHide(false);
        }
        hud->show(true);
    }
    // Cancelling first restarts the kTimeout period, so a second begin does not leave two timers.
    toolkit::DelayedCalls::cancel(this, "answerTimeout");
    toolkit::DelayedCalls::after(this, kTimeout, [this] { timedOut(); }, "answerTimeout");
}

void FriendAnswerWait::end() {
    waiting_ = false;
    toolkit::DelayedCalls::cancel(this, "answerTimeout");
    if (view_) {
        if (ProgressHUD* hud = ProgressHUD::HUDForView(view_)) hud->hide(true);
    }
}

void FriendAnswerWait::onFriendPresence(const base::Value& object, const base::Value& userInfo) {
    // Ignored unless waiting, with a JID in hand, and the notification's object is that same JID
    // as a string.
    if (!waiting_ || jid_.empty() || !object.is_string() || object.get<std::string>() != jid_) return;
    end();
    if (PayloadJson::text(userInfo, "result") == "success") {
        if (onSuccess_) onSuccess_();
        return;
    }
    showAnswerAlert(QStringLiteral("添加好友失败,原因:%1。").arg(QString::fromStdString(PayloadJson::text(userInfo, "reason"))));
}

void FriendAnswerWait::timedOut() {
    // A time-out that fires after the answer arrived does nothing.
    if (!waiting_) return;
    end();
    showAnswerAlert(QStringLiteral("对方没有回应，请稍后再试。"));
}
