#pragma once
#include "app/seams/ContactSelection.h"

#include <QPointer>

#include <memory>

class ContactSelectionViewController;
struct ContactSelectionState;

// The forwarding picker as the shell and the chat screens hold it (the
// ContactSelection seam): the picker's screen to present, its message and
// delegate, and the choice it made. The handle may go before the picker
// finishes (a choice drops the screen that opened it); the picker still
// completes, and its delegate then hears a handle of its own.
class ContactSelectionHandle : public ContactSelection {
public:
    ContactSelectionHandle();
    // A handle over the state of a picker (the one its delegate is given
    // when the opener's handle has gone).
    explicit ContactSelectionHandle(std::shared_ptr<ContactSelectionState> state, ContactSelectionViewController* screen);
    ~ContactSelectionHandle() override;

    toolkit::ViewController* screen() override;
    void setMessage(std::shared_ptr<Message> message) override;
    void setDelegate(ContactSelectionViewControllerDelegate* delegate) override;
    base::Value getSelectInfoDic() const override;

    ContactSelectionViewController* picker() const;

private:
    std::shared_ptr<ContactSelectionState> state_;
    QPointer<ContactSelectionViewController> screen_;
    bool owner_ = false;
};
