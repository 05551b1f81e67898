/*
 * Ties a forwarding picker's screen to its shared state through a handle: the default constructor
 * makes a new state and screen and owns them, while the two-argument one only wraps a pair that
 * already exists.
 */
#include "contacts/pickers/ContactSelectionHandle.h"

#include "contacts/pickers/ContactSelectionState.h"
#include "contacts/pickers/ContactSelectionViewController.h"

ContactSelectionHandle::ContactSelectionHandle()
    : state_(std::make_shared<ContactSelectionState>()), screen_(new ContactSelectionViewController(state_)), owner_(true) {
    // Lets the picker reach the opener's handle while it lives.
    state_->handle = this;
}

ContactSelectionHandle::ContactSelectionHandle(std::shared_ptr<ContactSelectionState> state,
                                               ContactSelectionViewController* screen)
    : state_(std::move(state)), screen_(screen) {}

ContactSelectionHandle::~ContactSelectionHandle() {
    // Only the owning handle clears the back pointer, and only if it still points here.
    if (owner_ && state_->handle == this) state_->handle = nullptr;
    // A screen never presented goes with its handle.
    if (owner_ && screen_ && !screen_->parentWidget() && !screen_->parentViewController() && !screen_->isVisible())
        screen_->deleteLater();
}

toolkit::ViewController* ContactSelectionHandle::screen() { return screen_; }

void ContactSelectionHandle::setMessage(std::shared_ptr<Message> message) { state_->message = std::move(message); }

void ContactSelectionHandle::setDelegate(ContactSelectionViewControllerDelegate* delegate) {
    state_->delegate = delegate;
    // A QObject delegate is also kept through a QPointer, so liveDelegate returns null once that
    // object is destroyed; other delegates are called as stored.
    auto* object = dynamic_cast<QObject*>(delegate);
    state_->delegateIsObject = object != nullptr;
    state_->delegateObject = object;
}

base::Value ContactSelectionHandle::getSelectInfoDic() const { return state_->selectInfoDic; }

ContactSelectionViewController* ContactSelectionHandle::picker() const { return screen_; }
