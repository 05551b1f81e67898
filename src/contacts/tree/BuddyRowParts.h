#pragma once
#include <QImage>

#include <cstdint>
#include <string>

class QLabel;
class QWidget;
class UnreadBadge;

// What the organisation tree's two rows share: the presence mark and the
// unread badge of a person, made and filled alike.
class BuddyRowParts {
public:
    BuddyRowParts() = delete;

    static QLabel* makePresenceMark(QWidget* parent);
    // A 16-point red badge at (x, 11).
    static UnreadBadge* makeBadge(QWidget* parent, double x);
    // The badge for the person's unread one-to-one messages (hidden for
    // none); the count.
    static int32_t fillBadge(UnreadBadge* badge, const std::string& jid);
    // The busy or away mark of the person, hidden otherwise.
    static void fillPresence(QLabel* mark, const std::string& jid);
};
