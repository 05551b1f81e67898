#pragma once
#include "base/Value.h"

#include <memory>

class Message;
class ContactSelection;
namespace toolkit {
class ViewController;
}

// What the picker tells its delegate after a pick (it has already dismissed
// itself and opened the chosen chat): the new chat screen of a user or of a
// group.
class ContactSelectionViewControllerDelegate {
public:
    virtual ~ContactSelectionViewControllerDelegate() = default;
    virtual void contactSelectionViewControllerChatVC(ContactSelection& picker, toolkit::ViewController* chatVC) {}
    virtual void contactSelectionViewControllerGroupChatVC(ContactSelection& picker,
                                                           toolkit::ViewController* groupChatVC) {}
};

// The forward and share picker of the contacts subsystem, as the browser and
// the red-packet overlay use it. Presented by the caller inside a
// ZarvoNavController (screen()).
class ContactSelection {
public:
    virtual ~ContactSelection() = default;
    virtual toolkit::ViewController* screen() = 0;
    // With a message, a pick sends it to the chosen chat.
    virtual void setMessage(std::shared_ptr<Message> message) = 0;
    // Held weakly.
    virtual void setDelegate(ContactSelectionViewControllerDelegate* delegate) = 0;
    // {"userId": jid, "isGroup": bool} after a pick; null before.
    virtual base::Value getSelectInfoDic() const = 0;
};
