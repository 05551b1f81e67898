/*
 * Builds one page of face buttons for the current pack in its constructor and turns a tap into the
 * face's shortcut for the delegate. Face indexes start at page * 23. The delete key follows the
 * page's last face, either at slot 23 or right after the pack's final face.
 */
#include "input/emoticons/ZBFaceView.h"

#include "input/emoticons/ZBFaceViewDelegate.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"

ZBFaceView::ZBFaceView(const QRectF& frame, int page, QWidget* parent) : QWidget(parent), page_(page)
{
    toolkit::setFrame(this, frame);
    EmotionManager& store = InputServices::emotions();
    const std::string pack = store.currentPackageId();
    const std::vector<std::string> faces = store.getEmotionImagePathListForPackageId(pack);
    const int n = int(faces.size());
    const double w = frame.width(), h = frame.height();
    // Eight 24-point buttons take 192 and the two 20-point margins take 40; the rest splits over
    // seven gaps, so a width of 320 gives 88 / 7 ≈ 12.6.
    const double gapX = (w - 192 - 40) / 7;
    // Three rows take 72 and the margins 40; the rest splits over two gaps.
    const double gapY = (h - 40 - 72) * 0.5;
    const int first = page * kFacesPerPage;
    for (int row = 0; row < 3; ++row) {
        if (first + row * 8 > n) break;
        for (int column = 0;; ++column) {
            const int slot = row * 8 + column;
            auto* button = new StateButton(this);
            toolkit::setFrame(button, 20 + column * (24 + gapX), 20 + row * (24 + gapY), 24, 24);
            int tag;
            if (slot == kFacesPerPage || first + slot == n) {
                tag = kDeleteTag;
                button->setObjectName("deleteFace");
                button->setImage(toolkit::ImageBundle::shared().image(QStringLiteral("DeleteEmoticonBtn@2x.png")));
            } else {
                tag = first + slot;
                button->setObjectName(QStringLiteral("face%1").arg(tag));
                const std::string path = store.getImageAbsolutePathForRelativePath(faces[size_t(tag)]);
                button->setBackgroundImage(store.getEmotionThumbIconWithImageStr(path, QSizeF(24, 24)));
            }
            button->setProperty("tag", tag);
            connect(button, &StateButton::clicked, this, [this, tag] { faceClick(tag); });
            // With 5 faces, page 0 gets faces 0 to 4 and the delete key at slot 5. With 8 faces,
            // row 0 fills and the delete key opens row 1.
            if (!(column + 1 <= 7 && first + slot + 1 <= n)) break;
        }
    }
}

void ZBFaceView::faceClick(int tag)
{
    if (!delegate_) return;
    if (tag == kDeleteTag) {
        delegate_->didSelecteFace(std::nullopt, true);
        return;
    }
    EmotionManager& store = InputServices::emotions();
    const std::string pack = store.currentPackageId();
    // The list is read again at tap time, and an index outside it is ignored.
    const auto faces = store.getEmotionImagePathListForPackageId(pack);
    if (tag < 0 || size_t(tag) >= faces.size()) return;
    delegate_->didSelecteFace(store.getEmotionShortCutForImagePath(faces[size_t(tag)], pack), false);
}
