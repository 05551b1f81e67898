#pragma once
#include <QUrl>

#include <string>

// The application's URL scheme "zarvo" (hosts group, user and robot) and the
// texts read from QR codes. Screens open directly above the main tabs, and
// only while someone is signed in (the main window's root is the
// application's navigation controller).
//
// A robot link may carry a text to send to the robot as the user: the robot
// chat opens and the user is asked before anything is sent.
class JumpURLHandle {
public:
    JumpURLHandle() = delete;

    static constexpr const char* kScheme = "zarvo";

    // Acts on URLs of the application's scheme; true for every URL.
    static bool parseURL(const QUrl& url);
    // A text recognised in a QR code: web addresses open in the in-app
    // browser, URLs of the scheme go to parseURL, other URLs to the system,
    // the older "GroupId" and "MuserId" forms to their cards, anything else
    // is shown.
    static void decodeQCodeStr(const std::string& text);
};
