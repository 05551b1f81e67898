/*
 * Builds the question editor: a done button in the navigation bar, and two white strips that each
 * hold a label and a text field, filled from the weakly held settings item. layoutSubviews places
 * the strips and does nothing until viewDidLoad has made them. onDoneClick checks that both fields
 * hold text, alerts on the first empty one, hands both texts to the delegate, and leaves the
 * screen.
 */
#include "contacts/settings/FriendVLSettingVC.h"

#include "contacts/common/LabelStyle.h"
#include "contacts/settings/FriendSettingItem.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>

FriendVLSettingVC::FriendVLSettingVC(QWidget* parent) : ZarvoViewController(parent) { setObjectName("FriendVLSettingVC"); }

void FriendVLSettingVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, UIColorUtility::zarvoTableDefaultColor());
    setTitle(QStringLiteral("问答设置"));
    auto* done = new toolkit::BarButtonItem(QStringLiteral("完成"), [this] { onDoneClick(); });
    done->setObjectName("doneItem");
    navigationItem()->setRightBarButtonItem(done);
    // The item is locked once. If it was never set or has since gone, both fields start empty.
    const auto item = item_.lock();
    // Each strip's label and field are written through the out-pointers, so layoutSubviews can
    // reach them later.
    auto strip = [this](const QString& title, const std::string& text, QWidget** titleOut, toolkit::TextField** field,
                        const char* name) {
        auto* row = new QWidget(view());
        toolkit::setBackgroundColor(row, Qt::white);
        auto* label = new QLabel(title, row);
        label->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
        LabelStyle::setColor(label, UIColorUtility::zarvoTextBlackColor());
        *titleOut = label;
        *field = new toolkit::TextField(row);
        (*field)->setObjectName(name);
        (*field)->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
        (*field)->setText(QString::fromStdString(text));
        return row;
    };
    questionStrip_ = strip(QStringLiteral("问题:"), item ? item->question : std::string(), &questionTitle_, &question_,
                           "questionTextField");
    answerStrip_ = strip(QStringLiteral("答案:"), item ? item->answer : std::string(), &answerTitle_, &answer_,
                         "answerTextField");
    // The first layout runs here, since the fields exist only from this point.
    layoutSubviews();
}

void FriendVLSettingVC::layoutSubviews() {
    // answer_ is the last widget viewDidLoad makes, so once it is set all six widgets exist;
    // layout requests before viewDidLoad are ignored.
    if (!answer_) return;
    const double w = width();
    // The strips are 44 high at y 20 and y 84, leaving a 20-point gap. Each field runs from x 70
    // to 10 short of the right edge; with width 375 it is 295 wide.
    toolkit::setFrame(questionStrip_, 0, 20, w, 44);
    toolkit::setFrame(answerStrip_, 0, 84, w, 44);
    for (QWidget* title : {questionTitle_, answerTitle_}) toolkit::setFrame(title, 10, 12, 60, 20);
    for (toolkit::TextField* field : {question_, answer_}) toolkit::setFrame(field, 70, 0, w - 80, 44);
}

void FriendVLSettingVC::onDoneClick() {
    auto alert = [](const QString& message) {
        (new toolkit::AlertView(QStringLiteral("提示"), message, nullptr, QStringLiteral("确定")))->show();
    };
    // The texts are checked as typed, so a field of only spaces passes. Only the first empty field
    // is reported.
    if (question_->text().isEmpty()) {
        alert(QStringLiteral("请输入问题内容。"));
        return;
    }
    if (answer_->text().isEmpty()) {
        alert(QStringLiteral("请输入答案内容。"));
        return;
    }
    // Without a delegate the texts are dropped, but the screen still leaves when it sits in a
    // navigation controller.
    if (delegate_) delegate_->setQuestionAnswer(question_->text().toStdString(), answer_->text().toStdString());
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
