#pragma once
#include "app/web/UIActivity.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace toolkit {
class ActionSheet;
}

// A share sheet: the activities' titles on a sheet with a cancel button.
// Picking one performs it; the completion handler runs once the sheet is
// gone, with the activity type picked (empty when cancelled).
class UIActivityViewController : public QObject {
    Q_OBJECT
public:
    explicit UIActivityViewController(std::vector<std::unique_ptr<UIActivity>> activities,
                                      QObject* parent = nullptr);
    ~UIActivityViewController() override;

    void setCompletionHandler(std::function<void(const QString& activityType, bool completed)> handler) {
        completion_ = std::move(handler);
    }
    void present();
    bool isShown() const;
    const std::vector<std::unique_ptr<UIActivity>>& activities() const { return activities_; }

private:
    std::vector<std::unique_ptr<UIActivity>> activities_;
    std::function<void(const QString&, bool)> completion_;
    QPointer<toolkit::ActionSheet> sheet_;
};
