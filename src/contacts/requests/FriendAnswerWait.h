#pragma once
#include "base/Value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QWidget;

// The wait for the service's answer to an agreed friend request, under the
// busy overlay ("请稍等..."): the answer for the request in hand ends it
// ("success" opens the chat, anything else says why it failed); an answer
// for another JID is ignored; no answer within the time-out ends it with a
// message instead of leaving the overlay up.
class FriendAnswerWait : public QObject {
    Q_OBJECT
public:
    static constexpr double kTimeout = 30;

    // `view`: where the overlay goes; `onSuccess`: what the accepted answer
    // does. Observes "kFriendPresence" while it lives.
    FriendAnswerWait(QWidget* view, std::function<void()> onSuccess, QObject* parent = nullptr);
    ~FriendAnswerWait() override;

    // Starts waiting for the answer about `jid` (a later call replaces it).
    void begin(const std::string& jid);
    bool isWaiting() const { return waiting_; }
    const std::string& jid() const { return jid_; }

    // What an answer presence does (object: the peer's JID).
    void onFriendPresence(const base::Value& object, const base::Value& userInfo);

private:
    void end();
    void timedOut();

    QPointer<QWidget> view_;
    std::function<void()> onSuccess_;
    std::string jid_;
    bool waiting_ = false;
};
