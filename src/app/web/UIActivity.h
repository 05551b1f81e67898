#pragma once
#include <QImage>
#include <QString>

// One action of a share sheet: its type, its title and picture, and what it
// does when the user picks it. Each can perform with any items and has no
// screen of its own.
class UIActivity {
public:
    virtual ~UIActivity() = default;
    virtual QString activityType() const = 0;
    virtual QString activityTitle() const = 0;
    virtual QImage activityImage() const = 0;
    virtual void performActivity() = 0;
};
