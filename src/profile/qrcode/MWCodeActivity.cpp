/*
 * Offers the code action only when one of the given pictures holds a readable code, which is kept
 * in symbol_ and opened when the action is picked.
 */
#include "profile/qrcode/MWCodeActivity.h"

#include "profile/qrcode/QRCodeReader.h"
#include "profile/qrcode/QrTextDispatcher.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/screens/ViewController.h"

QImage MWCodeActivity::activityImage() const { return UIImageBrom::imageWithName("QRCode"); }

bool MWCodeActivity::canPerformWithActivityItems(const std::vector<QImage>& items)
{
    for (const QImage& item : items) {
        // Uses the reader's default of Kinds::Any, so a photo may hold any kind but Interleaved 2
        // of 5.
        if (auto text = QRCodeReader::read(item)) {
            symbol_ = text;
            return true;
        }
    }
    return false;
}

void MWCodeActivity::performActivity()
{
    if (!symbol_) return;
    const std::string text = symbol_->toStdString();
    // The text is captured by value, so it stays valid after this activity's own state goes.
    auto open = [text] { QrTextDispatcher::openFromPhoto(text); };
    if (fromPhotoBrowser_) {
        // The text opens only once the browser's dismissal has completed. With no browser set, or
        // one already destroyed (the QPointer then reads null), it opens at once.
        fromPhotoBrowser_->dismissViewControllerAnimated(false, open);
    } else {
        open();
    }
}
