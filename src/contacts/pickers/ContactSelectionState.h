#pragma once
#include "base/Value.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ContactSelection;
class ContactSelectionViewControllerDelegate;
class Message;

// What the forwarding picker's screen and the handle its opener holds share:
// the message to forward, the delegate (held weakly) and the choice made. It
// outlives either of them, so a choice that drops the opener's screen (and
// with it the handle) still completes.
struct ContactSelectionState {
    std::shared_ptr<Message> message;
    ContactSelectionViewControllerDelegate* delegate = nullptr;
    // Set when the delegate is a QObject: a delegate that went is not called.
    QPointer<QObject> delegateObject;
    bool delegateIsObject = false;
    base::Value selectInfoDic;
    // The handle the opener holds, while it lives.
    ContactSelection* handle = nullptr;

    ContactSelectionViewControllerDelegate* liveDelegate() const {
        if (delegateIsObject && !delegateObject) return nullptr;
        return delegate;
    }
};
