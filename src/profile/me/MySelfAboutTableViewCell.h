#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

class QLabel;

// The me tab's last row: the application's name, version and build,
// "<name>:< <version> >(<build>)", fixed for the cell's life.
class MySelfAboutTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    // The application's name as the desktop shows it.
    static constexpr const char* kDisplayName = "Zarvo";

    explicit MySelfAboutTableViewCell(const QString& reuseIdentifier);
    // Chat font size + 62.
    static double getCellHeight();
    // The line for a display name, version and build.
    static QString aboutText(const QString& name, const QString& version, const QString& build);

    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};
