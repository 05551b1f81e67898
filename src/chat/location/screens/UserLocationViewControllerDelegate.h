#pragma once
#include "chat/location/screens/MapAdressInfo.h"

class UserLocationViewController;

// Who hears of the place the picker is about to send (besides the message
// itself, which goes through ZarvoMsgBaseVCDelegate::sendMessage).
class UserLocationViewControllerDelegate {
public:
    virtual ~UserLocationViewControllerDelegate() = default;
    virtual void UserLocationViewControllerShouldSendAdressInfo(UserLocationViewController& controller,
                                                                const MapAdressInfo& info) = 0;
};
