/*
 * Edits the question and answer for the question mode in two prefilled text fields, with a done
 * button in the navigation bar. onDoneClick trims both texts and shows an alert if either is
 * empty. Otherwise it hands both to done_ and then pops itself.
 */
#include "profile/privacy/PrivacyQuestionEditor.h"

#include "profile/common/ProfileStyle.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/KXViewHelper.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>

PrivacyQuestionEditor::PrivacyQuestionEditor(const std::string& question, const std::string& answer, Done done,
                                             QWidget* parent)
    : ZarvoViewController(parent), startQuestion_(question), startAnswer_(answer), done_(std::move(done))
{
    setObjectName(QStringLiteral("PrivacyQuestionEditor"));
}

void PrivacyQuestionEditor::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("问答设置"));
    toolkit::setBackgroundColor(view(), UIColorUtility::zarvoTableDefaultColor());
    // Each field gets a fixed 56-by-44 label on its left, always visible.
    auto makeField = [this](const char* name, const char* label, const std::string& text) {
        auto* field = new toolkit::TextField(view());
        field->setObjectName(QString::fromUtf8(name));
        field->setFont(toolkit::Fonts::systemFont(15));
        toolkit::setBackgroundColor(field, Qt::white);
        auto* prefix = new QLabel(QString::fromUtf8(label));
        prefix->setFont(toolkit::Fonts::systemFont(15));
        prefix->setAlignment(Qt::AlignCenter);
        toolkit::setFrame(prefix, 0, 0, 56, 44);
        field->setLeftView(prefix);
        field->setLeftViewMode(toolkit::TextField::ViewMode::Always);
        field->setText(QString::fromStdString(text));
        return field;
    };
    // The fields start from the texts given to the constructor.
    question_ = makeField("questionField", "问题:", startQuestion_);
    answer_ = makeField("answerField", "答案:", startAnswer_);
    auto* done = new toolkit::BarButtonItem(QString::fromUtf8("完成"), [this] { onDoneClick(); });
    done->setObjectName(QStringLiteral("doneButton"));
    navigationItem()->setRightBarButtonItem(done);
    layoutSubviews();
}

void PrivacyQuestionEditor::layoutSubviews()
{
    // Fields exist only after viewDidLoad.
    if (!question_) return;
    // Fields are 44 tall at y 20 and y 65, one point apart.
    toolkit::setFrame(question_, 0, 20, width(), 44);
    toolkit::setFrame(answer_, 0, 65, width(), 44);
}

void PrivacyQuestionEditor::onDoneClick()
{
    // Trimming makes a field of only spaces count as empty.
    const std::string question = question_->text().trimmed().toStdString();
    const std::string answer = answer_->text().trimmed().toStdString();
    // The question is checked first, so when both are empty only the question message is shown.
    const char* missing = question.empty() ? "请输入问题内容。" : answer.empty() ? "请输入答案内容。" : nullptr;
    if (missing) {
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8(missing), nullptr, QString::fromUtf8("确定")))->show();
        return;
    }
    // The callback runs before the pop; without a navigation controller the editor stays on
    // screen.
    if (done_) done_(question, answer);
    if (toolkit::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
