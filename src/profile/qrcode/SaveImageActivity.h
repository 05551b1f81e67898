#pragma once
#include "app/web/UIActivity.h"

#include <QImage>

#include <functional>

// The platform's own picture action of a share sheet: the picture saved as
// a PNG in the pictures folder (SavedPictures). `saved` hears the path
// (empty when it could not be written).
class SaveImageActivity : public UIActivity {
public:
    SaveImageActivity(QImage image, QString kind, std::function<void(const QString&)> saved = {})
        : image_(std::move(image)), kind_(std::move(kind)), saved_(std::move(saved)) {}
    QString activityType() const override { return QStringLiteral("Zarvo.SaveToPictures"); }
    QString activityTitle() const override;
    QImage activityImage() const override { return {}; }
    void performActivity() override;

private:
    QImage image_;
    QString kind_;
    std::function<void(const QString&)> saved_;
};
