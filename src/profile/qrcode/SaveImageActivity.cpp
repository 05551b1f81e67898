/*
 * Saves the share sheet's picture through SavedPictures, shows an alert when saving fails, and
 * reports the resulting path to the optional callback.
 */
#include "profile/qrcode/SaveImageActivity.h"

#include "profile/common/SavedPictures.h"

#include "general/platform/LocalizedStrings.h"
#include "toolkit/alerts/AlertView.h"

QString SaveImageActivity::activityTitle() const
{
    return QString::fromStdString(LocalizedStrings::text("common_save_image"));
}

void SaveImageActivity::performActivity()
{
    const QString path = SavedPictures::save(image_, kind_);
    if (path.isEmpty()) {
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("图片保存失败。"), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
    }
    // The callback hears every outcome, including the empty path after the failure alert.
    if (saved_) saved_(path);
}
