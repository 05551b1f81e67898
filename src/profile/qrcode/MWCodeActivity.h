#pragma once
#include "app/web/UIActivity.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace toolkit {
class ViewController;
}

// The photo browser's "二维码" share action: offered only for a photo that
// holds a readable code (read while the sheet is built); picking it closes
// the browser and opens what the code names (QrTextDispatcher).
class MWCodeActivity : public UIActivity {
public:
    QString activityType() const override { return QStringLiteral("com.zarvo.activity.QRCode"); }
    QString activityTitle() const override { return QString::fromUtf8("二维码"); }
    QImage activityImage() const override;
    // Reads the pictures in order and keeps the first code found.
    bool canPerformWithActivityItems(const std::vector<QImage>& items);
    void performActivity() override;

    void setFromPhotoBrowser(toolkit::ViewController* browser) { fromPhotoBrowser_ = browser; }
    const std::optional<QString>& symbol() const { return symbol_; }

private:
    QPointer<toolkit::ViewController> fromPhotoBrowser_;
    std::optional<QString> symbol_;
};
