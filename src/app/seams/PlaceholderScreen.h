#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QString>

class QLabel;

// What a screen of a subsystem that is not built yet shows: its title and a
// line saying there is nothing here yet. `kind` names the screen it stands
// in for (the seam that made it answers questions about it by that name).
class PlaceholderScreen : public ZarvoViewController {
    Q_OBJECT
public:
    static constexpr const char* kNothingYet = "这里还没有内容";

    PlaceholderScreen(const QString& kind, const QString& title, QWidget* parent = nullptr);
    QString kind() const { return kind_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    QString kind_;
    QLabel* label_ = nullptr;
};
