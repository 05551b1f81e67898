// A chat of text bubbles laid out as the text cells do (text width 240/320
// of the screen, label inset in the bubble, received bubbles on the left,
// own ones on the right), written as a PNG under build/screens/. The test
// reads the layout's facts, not its pixels.
#include "base/VirtualClock.h"
#include "general/bubble/ChatBubbleView.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/AnimatedImageView.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/CTLabel.h"
#include "general/markup/MarkupParser.h"
#include "general/markup/MarkupScreenTest.h"
#include "general/markup/TextLayoutCache.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/TextSize.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <deque>

namespace {

QImage face(QColor colour, bool heart)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (heart) {
        QPainterPath path;
        path.moveTo(24, 42);
        path.cubicTo(2, 26, 6, 4, 24, 14);
        path.cubicTo(42, 4, 46, 26, 24, 42);
        p.drawPath(path);
    } else {
        p.drawEllipse(QRectF(3, 3, 42, 42));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(15, 15, 5, 7));
        p.drawEllipse(QRectF(28, 15, 5, 7));
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(13, 16, 22, 20), -20 * 16, -140 * 16);
    }
    p.end();
    image.setDevicePixelRatio(2);
    return image;
}

// One row of the chat, placed by the text cell's rules.
struct Row {
    MessageFacts message;
    TextCellCachePtr layout;
    MenuImageView* bubble = nullptr;
    CTLabel* label = nullptr;
    QRectF bubbleFrame;
};

class BubbleScreenshotTest : public markuptest::MarkupScreenTest {
protected:
    static double textWidth() { return toolkit::Screen::applicationFrame().width() * 240 / 320; }
    static QFont cellFont() { return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2); }

    Row& add(const std::string& body, int32_t direction)
    {
        Row row;
        row.message.messageId = "M" + std::to_string(rows_.size());
        row.message.message = body;
        row.message.messageDirection = direction;
        row.message.from = direction == 0 ? env_->session->jid : "bob@zarvo.example";
        row.message.messageDate = static_cast<int64_t>(clock->now());
        // The cell's measuring rule over the shared steps.
        row.layout = cache_.cacheFor(row.message, cellFont(), textWidth());
        const double w = std::max(std::floor(row.layout->textSize.width() + 1), 30.0);
        const double h = std::floor(row.layout->textSize.height() + 1) + 3;
        const double bubbleWidth = w + 25;
        const double bubbleHeight = h + 30 - 10;
        const double x = direction == 0 ? 375 - 5 - bubbleWidth : 5;
        row.bubbleFrame = QRectF(x, top_ + 5, bubbleWidth, bubbleHeight);

        row.bubble = new MenuImageView(host_);
        row.bubble->setMessage(row.message);
        row.bubble->setMenuActionTypeList(std::vector<int>{0, 3, 4, 1});
        row.bubble->setFrame(row.bubbleFrame);
        row.label = new CTLabel(row.bubble);
        toolkit::setFrame(row.label, direction == 0 ? 10 : 15, 12, w, bubbleHeight - 20);
        row.layout->showIn(*row.label);
        row.bubble->show();
        top_ += h + 30;
        rows_.push_back(row);
        return rows_.back();
    }

    TextLayoutCache cache_;
    std::deque<Row> rows_;  // rows stay where they are as more are added
    double top_ = 10;
};

TEST_F(BubbleScreenshotTest, ChatOfTextBubbles)
{
    markuptest::setChatColours(0x3CC97C, 0xFFFFFF, 0xFFFFFF, 0x333333);
    toolkit::setBackgroundColor(host_, UIColorUtility::zarvoChatBgColor());
    env_->session->nickname = "Alice";
    env_->emotions->add("p1", "smile", face(QColor(0xFFCC33), false));
    env_->emotions->add("p1", "heart", face(QColor(0xE0504D), true));
    const std::string smile = R"([obj type="emoticon" value="[smile]" width=p1 height=0 ])";
    const std::string heart = R"([obj type="emoticon" value="[heart]" width=p1 height=0 ])";

    const Row& text = add("Hello! The quarterly report is ready for review.", 1);
    const Row& emoticons = add("Great work " + smile + smile + " thank you " + heart, 0);
    const Row& mention = add("@Alice 请在周五之前看一下这份报告", 1);
    const Row& link = add(R"(The notes: [obj type="url" value="http://zarvo.example/docs/q3"])", 0);
    const Row& chinese = add("今天下午三点在三楼会议室开会，请准时参加。会后一起讨论下个季度的计划安排。", 1);
    qttest::ScreenDriver::settle();

    const QString png = qttest::ScreenDriver::savePng(window_, "general_text_bubbles");
    EXPECT_GT(QFileInfo(png).size(), 4000);

    double previousBottom = 0;
    for (const Row& row : rows_) {
        SCOPED_TRACE(row.message.message);
        // Bubbles at the cell's insets: received ones 5 from the left, own
        // ones 5 from the right, one below the other.
        EXPECT_EQ(toolkit::frame(row.bubble), row.bubbleFrame);
        if (row.message.messageDirection == 0) {
            EXPECT_DOUBLE_EQ(row.bubbleFrame.right(), 370);
        } else {
            EXPECT_DOUBLE_EQ(row.bubbleFrame.left(), 5);
        }
        EXPECT_GE(row.bubbleFrame.top(), previousBottom);
        previousBottom = row.bubbleFrame.bottom();
        // The text inside its bubble, wholly shown.
        const QRectF label = toolkit::frame(row.label);
        EXPECT_TRUE(QRectF(QPointF(0, 0), row.bubbleFrame.size()).contains(label));
        EXPECT_EQ(row.label->textFrame().visibleEnd(), row.label->attributedText().length());
        EXPECT_TRUE(toolkit::TextSize::missingGlyphs(row.label->attributedText().string(), cellFont()).isEmpty());
        // The ear on the sender's side, drawn outside the bubble's frame.
        const ChatBubbleView* shape = row.bubble->bubbleView();
        const QRectF outline = shape->outline().boundingRect();
        if (row.message.messageDirection == 0) {
            EXPECT_GT(outline.right(), row.bubbleFrame.width());
            EXPECT_GE(outline.left(), 0);
        } else {
            EXPECT_LT(outline.left(), 0);
            EXPECT_LE(outline.right(), row.bubbleFrame.width());
        }
        EXPECT_TRUE(shape->isVisible());
    }

    // Received text in the received colour on the received bubble.
    EXPECT_EQ(text.label->attributedText().runs()[0].color, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(text.bubble->bubbleView()->fillColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(emoticons.bubble->bubbleView()->fillColor(), QColor(0x3C, 0xC9, 0x7C));

    // Three emoticons, each in its place on the text's lines.
    ASSERT_EQ(emoticons.label->animatedViews().size(), 3);
    for (AnimatedImageView* view : emoticons.label->animatedViews()) {
        EXPECT_EQ(toolkit::frame(view).size(), QSizeF(24, 24));
        EXPECT_TRUE(QRectF(emoticons.label->rect()).adjusted(0, 0, 0, 4).contains(toolkit::frame(view)));
    }

    // The mention in red, the link in the own link colour.
    const AttributedString mentioned = mention.label->attributedText();
    EXPECT_EQ(mentioned.runAt(1)->color, MarkupParser::mentionColor());
    const AttributedString linked = link.label->attributedText();
    EXPECT_EQ(linked.runAt(link.layout->linkArray.at(0).location)->color, MarkupParser::linkColor(0));

    // The long Chinese text wraps inside the text width.
    EXPECT_GT(chinese.label->textFrame().lines().size(), 1u);
    EXPECT_LE(chinese.layout->textSize.width(), textWidth());
}

}  // namespace
