/*
 * Draws a code-snippet message as a bubble holding a captioned file icon, a title and the code's
 * first two lines. A tap opens the snippet in ZarvoSourceCodeVC. The constructor lays out fixed
 * frames once; refreshUI, run for each message, fills in the texts and shifts the content
 * according to the message's direction. A body counts as a snippet only when it parses as a
 * non-empty JSON object. refreshUI, sourceCodeDic and the forward action all make that same test,
 * so the title, the viewer and the forwarded text agree.
 */
#include "chat/cells/code/ZarvoSourceCodeCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/code/ZarvoSourceCodeVC.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/CellLabels.h"
#include "chat/cells/file/FileIconTools.h"
#include "general/categories/UIColorUtility.h"
#include "im/payloads/CodeSnippetPayload.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>

namespace {

// Makes a click-through label through CellLabels and places it at a fixed frame.
QLabel* codeCellLabel(QWidget* parent, const char* name, const QRectF& frame, const QFont& font) {
    QLabel* label = CellLabels::make(parent, name, font);
    toolkit::setFrame(label, frame);
    return label;
}

// The first two lines of a text, the second cut at its end with "…" when it
// does not fit the width.
QString firstCodeLines(const QString& text, const QFont& font, double width) {
    // Carriage returns become line feeds before the split, so a lone "\r" also ends a line. For
    // "int a;\nint b;\nint c;" only the first two lines are kept, and each one is elided on the
    // right to the width separately.
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    QStringList shown;
    const QFontMetricsF metrics(font);
    for (int i = 0; i < lines.size() && shown.size() < 2; ++i)
        shown << metrics.elidedText(lines[i], Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

ZarvoSourceCodeCell::ZarvoSourceCodeCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    // The tap is caught on the bubble itself; content_ below lets mouse events pass through to it.
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });
    content_ = new QWidget(backView_);
    content_->setObjectName("codeContentView");
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // content_ is 200 by 70. The 60-point icon at x 15 and the two labels, spanning x 85 to 190,
    // all sit inside it.
    toolkit::setFrame(content_, QRectF(0, 0, 200, 70));
    icon_ = new toolkit::ImageView(content_);
    icon_->setObjectName("iconView");
    icon_->setCornerRadius(5);
    toolkit::setFrame(icon_, QRectF(15, 5, 60, 60));
    // The caption covers the bottom 12 points of the 60-point icon, from y 48, as a dark strip
    // over the picture.
    caption_ = codeCellLabel(icon_, "captionLabel", QRectF(0, 48, 60, 12), toolkit::Fonts::boldSystemFont(9));
    caption_->setText(QString::fromUtf8("代码段"));
    caption_->setAlignment(Qt::AlignCenter);
    CellLabels::setTextColor(caption_, Qt::white);
    caption_->setAutoFillBackground(true);
    toolkit::setBackgroundColor(caption_, toolkit::rgba(0x000000, 0.75));
    title_ = codeCellLabel(content_, "titleLabel", QRectF(85, 10, 105, 18), toolkit::Fonts::boldSystemFont(14));
    code_ = codeCellLabel(content_, "codeLabel", QRectF(85, 28, 105, 32), toolkit::Fonts::boldSystemFont(12));
    code_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

ClassPtr ZarvoSourceCodeCell::classInfo() {
    // Described once and shared by every later call.
    static const ClassPtr cls = MsgCellClass::describe<ZarvoSourceCodeCell>("ZarvoSourceCodeCell");
    return cls;
}

double ZarvoSourceCodeCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    return chatType == Message::kGroupChat ? 110 : 90;
}

base::Value ZarvoSourceCodeCell::sourceCodeDic(const Message& message) {
    const base::Value body = PayloadJson::parseObject(message.message);
    // A body that is no object, or an empty object, is treated as raw code with the default code
    // type.
    if (body.is_object() && !body.empty()) return body;
    return base::Value{{"Code", message.message}, {"CodeType", CodeSnippetPayload::kDefaultCodeType}};
}

void ZarvoSourceCodeCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    backView_->setMessage(factsOf(*m));
    backView_->setText(QString::fromStdString(m->message));
    icon_->setImage(FileIconTools::getFileIconWihtExtension("txt"));
    const base::Value body = PayloadJson::parseObject(m->message);
    // Uses the same test as sourceCodeDic, so the title shown matches what the viewer receives.
    const bool snippet = body.is_object() && !body.empty();
    title_->setText(snippet ? QString::fromStdString(PayloadJson::text(body, "CodeType")) : QString(kPlainTitle));
    const QString code = QString::fromStdString(snippet ? PayloadJson::text(body, "Code") : m->message);
    // Elision uses the label's current frame width, which is 105 as set in the constructor.
    code_->setText(firstCodeLines(code, code_->font(), toolkit::frame(code_).width()));
    const bool received = m->messageDirection == Message::kIncoming;
    // Incoming bubbles shift the content 7 points to the right.
    toolkit::setFrame(content_, QRectF(received ? 7 : 0, 0, 200, 70));
    const QColor color = received ? UIColorUtility::zarvoTextBlackColor() : QColor(Qt::white);
    CellLabels::setTextColor(title_, color);
    CellLabels::setTextColor(code_, color);
    // A width of 207 covers the content at x 7 plus its 200 width; the height of 72 is 2 more than
    // the content's 70.
    setBackViewWithWidth(207, 72);
}

void ZarvoSourceCodeCell::tapHandle() {
    const MessagePtr& m = message();
    toolkit::ViewController* owner = owerViewController();
    toolkit::NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    // Without a message, or without a navigation controller to push on, the tap does nothing.
    if (!m || !navigation) return;
    auto* viewer = new ZarvoSourceCodeVC;
    // The viewer must get its dictionary before it shows, since its viewDidLoad builds the page
    // from it.
    viewer->setSourceCodeDic(sourceCodeDic(*m));
    navigation->pushViewController(viewer, true);
}

// Every entry goes to CellActions::perform. Only forwarding replaces the message, with a copy
// whose text is the code alone (the raw body when it is no snippet) and whose type is the
// original's. Other entries pass no copy, so perform uses the cell's own message.
void ZarvoSourceCodeCell::onMenuActionWithType(int type) {
    const MessagePtr& m = message();
    if (!m) return;
    // Forwarded, the code is the text and the whole body the extend information.
    CellActions::perform(type, *this,
                         type == MenuImageView::kForward
                             ? CellActions::forwardCopy(PayloadJson::text(sourceCodeDic(*m), "Code"), m->message,
                                                        m->messageType)
                             : nullptr);
}
