#pragma once
#include <QImage>

#include <string>

// The pictures the contacts screens show for people and groups: head images
// from the IM manager (the default head image when it has none), grey while
// the person is not online or away, the presence marks and the artwork by
// name.
class ContactImages {
public:
    ContactImages() = delete;

    static QImage named(const std::string& name);
    // The head image of a user by bare JID.
    static QImage userHead(const std::string& jid);
    // The same for a user whose stored head file name the caller has read
    // already (a list reading its rows' users at once).
    static QImage userHeadWithFile(const std::string& jid, const std::string& headFile);
    // The same, grey unless the IM manager's online table says "online" or
    // "away".
    static QImage userHeadShowingPresence(const std::string& jid);
    static QImage userHeadShowingPresence(const std::string& jid, const std::string& headFile);
    static QImage groupHead(const std::string& groupId);
    // The busy (presence code 1) or away (0) mark; null for any other code.
    static QImage presenceMark(int32_t presence);
    // The presence code of a user (0 away, 1 busy, 2 anything else).
    static int32_t presenceOf(const std::string& jid);
};
