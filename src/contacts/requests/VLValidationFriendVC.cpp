#include "contacts/requests/VLValidationFriendVC.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/requests/FriendForms.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"

#include <QLabel>

VLValidationFriendVC::VLValidationFriendVC(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("VLValidationFriendVC");
}

void VLValidationFriendVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    FriendForms::setUp(this, [this] { onDoneClick(); });
    const QFont font = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14);
    questionStrip_ = new QWidget(view());
    toolkit::setBackgroundColor(questionStrip_, Qt::white);
    question_ = new QLabel(QStringLiteral("问题:%1").arg(QString::fromStdString(PayloadJson::text(validDic_, "question"))),
                           questionStrip_);
    question_->setObjectName("questionLabel");
    question_->setFont(font);
    LabelStyle::setColor(question_, UIColorUtility::zarvoTextBlackColor());
    answerStrip_ = new QWidget(view());
    toolkit::setBackgroundColor(answerStrip_, Qt::white);
    answerTitle_ = new QLabel(QStringLiteral("答案:"), answerStrip_);
    answerTitle_->setFont(font);
    LabelStyle::setColor(answerTitle_, UIColorUtility::zarvoTextBlackColor());
    answer_ = new toolkit::TextField(answerStrip_);
    answer_->setObjectName("answerTextField");
    answer_->setPlaceholderText(QStringLiteral("输入答案"));
    answer_->setFont(font);
    layoutSubviews();
}

void VLValidationFriendVC::layoutSubviews() {
    if (!answer_) return;
    const double w = width();
    toolkit::setFrame(questionStrip_, 0, 20, w, 44);
    toolkit::setFrame(question_, 10, 10, w - 20, 20);
    LabelStyle::setFittedText(question_, LabelStyle::fullText(question_));
    toolkit::setFrame(answerStrip_, 0, 84, w, 44);
    toolkit::setFrame(answerTitle_, 10, 10, 60, 20);
    toolkit::setFrame(answer_, 70, 0, w - 80, 44);
}

void VLValidationFriendVC::onDoneClick() {
    const QString answer = answer_->text();
    if (answer.isEmpty()) {
        FriendForms::alertEmptyAnswer();
        return;
    }
    if (auto manager = ContactsIm::manager()) manager->addFriendPresenceWithXmppId(xmppId_, answer.toStdString());
}
