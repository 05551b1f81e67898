#pragma once
#include "app/seams/MainTabView.h"

// The chat or contacts tab before the conversations subsystem exists: the
// main controller's search bar at its top, the tab's title in the navigation
// bar and a line saying nothing is there yet. The chat tab also does what
// the conversation list does for the main controller: it shows the
// connection overlay while the IM manager connects or syncs (work states 1
// and 2) and hides it otherwise.
class PlaceholderListView : public EmptyTabView {
    Q_OBJECT
public:
    PlaceholderListView(const QString& titleKey, bool followsWorkState, QWidget* parent = nullptr);
    ~PlaceholderListView() override;

    void updateNavBar() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString titleKey_;
    bool followsWorkState_;
};
