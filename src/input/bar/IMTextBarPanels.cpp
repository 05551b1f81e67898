// The input bar's hosting of its "+" panel, the burn-after-read marker and
// the screens the typed text opens (member picker, sent-text list).
#include "input/bar/IMTextBar.h"
#include "input/bar/IMTextBarRelay.h"

#include "app/navigation/ZarvoNavController.h"
#include "input/bar/JJTextView.h"
#include "input/dialogs/HistoryMsgListViewController.h"
#include "input/dialogs/VGroupNotifyVC.h"
#include "input/panels/IMTextBarExpandView.h"
#include "input/widgets/StateButton.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QLabel>
#include <QPointer>
#include <QTextCursor>

void IMTextBar::buildExpandPanel()
{
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    // Built hidden at y 50 and 220 high. Its type and host are set before addItems runs, and the
    // items are laid out again each time the panel is shown.
    auto* panel = new IMTextBarExpandView(QRectF(0, 50, width(), 220), this);
    panel->setObjectName("expandView");
    panel->setDelegate(relay_.get());
    panel->setType(expandViewType_);
    panel->setParentVC(hostViewController());
    panel->hide();
    panel->addItems();
    expandPanel_ = panel;
}

IMTextBarExpandView* IMTextBar::expandView() const
{
    // Null until buildExpandPanel has run.
    return qobject_cast<IMTextBarExpandView*>(expandPanel_);
}

void IMTextBar::showExpandPanel()
{
    auto* panel = expandView();
    if (!panel) return;
    panel->show();
    panel->displayItems();
    panel->raise();
}

void IMTextBar::expandViewItemChosen(int itemType)
{
    // Only the album and camera items are handled here; other item types do nothing.
    if (itemType == IMTextBarExpandView::kAlbum) onPhotoButtonClick();
    else if (itemType == IMTextBarExpandView::kCamera) onCamerButtonClick();
}

void IMTextBar::expandItemHandled(int itemType)
{
    // Acts only for item type 4, and only when there is a text view.
    if (itemType != 4 || !textView_) return;
    const base::Value status = ZarvoUserCacheManager::shareInstance().appObjectForKey(kBurnAfterReadingStatusKey);
    const bool on = status.is_string() && status.get<std::string>() == "ON";
    // The marker is created once, inside the text view's top-right corner: 28 points from its
    // right edge and 2.5 below its top.
    if (on && !burnMarker_) {
        burnMarker_ = new StateButton(this);
        burnMarker_->setObjectName("burnMarker");
        burnMarker_->setImage(toolkit::ImageBundle::shared().image(QStringLiteral("iconfont-fire_select.png")));
        const QRectF text = toolkit::frame(textView_);
        toolkit::setFrame(burnMarker_, text.right() - 28, text.top() + 2.5, 25, 25);
    }
    if (burnMarker_) {
        // Visibility follows the cached status on every call, so turning the status off hides an
        // existing marker.
        burnMarker_->setVisible(on);
        if (on) burnMarker_->raise();
    }
}

void IMTextBar::presentMemberPicker()
{
    toolkit::ViewController* host = hostViewController();
    if (!host) return;
    auto* picker = new VGroupNotifyVC;
    picker->setGroupID(groupID_);
    QPointer<IMTextBar> self(this);
    // The picker may outlive the bar, so the callback checks the bar first.
    picker->selectMember([self](const std::string& name) {
        if (self) self->mentionChosen(name);
    });
    host->presentViewController(new ZarvoNavController(picker), true);
}

void IMTextBar::mentionChosen(const std::string& name)
{
    if (!textView_) return;
    const toolkit::TextRange selection = textView_->selectedRange();
    const QString mention = QStringLiteral("@") + QString::fromStdString(name);
    // Replaces the selection with "@name". With the selection at 5 and the name "ann", the four
    // characters "@ann" go in and the cursor lands at 9.
    textView_->replaceRange(selection, mention);
    resetTextStyle();
    textView_->setSelectedRange(toolkit::TextRange{selection.location + int(mention.size()), 0});
    placeholderLabel_->hide();
    textView_->becomeFirstResponder();
}

void IMTextBar::presentHistoryList()
{
    // The placeholder is hidden even when no screen can be presented.
    placeholderLabel_->hide();
    toolkit::ViewController* host = hostViewController();
    if (!host) return;
    auto* list = new HistoryMsgListViewController;
    if (!relay_) relay_ = std::make_shared<Relay>(this);
    list->setDelegate(relay_.get());
    historyList_ = list;
    host->presentViewController(new ZarvoNavController(list), true);
}

void IMTextBar::historyTextChosen(const std::string& text)
{
    if (!textView_) return;
    // Replaces all of the text and puts the cursor at the end. The placeholder returns only for an
    // empty text.
    textView_->setPlainText(QString::fromStdString(text));
    textView_->moveCursor(QTextCursor::End);
    resetTextStyle();
    placeholderLabel_->setVisible(text.empty());
}
