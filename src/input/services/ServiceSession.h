#pragma once
#include <memory>
#include <optional>
#include <string>

// What the input services need to know of the signed-in session to talk to
// the service: the user name ("u"), the remote key of the login ("k"), the
// application version ("v") and the file server's root: the IM manager's
// (IMManagerServiceSession) unless a test sets another.
class ServiceSession {
public:
    virtual ~ServiceSession() = default;

    // The current user name, lower-cased; nothing before any login.
    virtual std::optional<std::string> getLastUserName() = 0;
    // The remote key of the current login; nothing before it arrives.
    virtual std::optional<std::string> myRemotelogginKey() = 0;
    virtual std::string getAppVersion() = 0;
    // The file server's root URL, without a trailing "/".
    virtual std::string innerFileHttpHost() = 0;

    // The process's session (the IM manager's until another is set).
    static std::shared_ptr<ServiceSession> shared();
    static void setShared(std::shared_ptr<ServiceSession> session);
};
