#pragma once
// A chat server and the service's login side for the login screens' tests:
// prosody with the service's modules and its sign-in module, the stand-in
// playing "get_power", the verification codes and the web login site under
// one shared secret, the navigation pointing the client at both, the
// password key in the bundle, and the account "alice".
#include "AppTestSupport.h"

#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/LoginTickets.h"
#include "support/ProsodyServer.h"

#include <memory>
#include <string>

namespace apptest {

class LoginServerTest : public AppScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string secret_ = LoginTickets::newSecret();
    LoginKeyPair keys_;
    LoginService login_{service_, secret_, keys_};
    std::unique_ptr<ProsodyServer> prosody_;
    std::string bundle_;
};

}  // namespace apptest
