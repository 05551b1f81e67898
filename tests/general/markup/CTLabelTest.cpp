// The rich text label on the offscreen platform: measuring, drawing
// places, hit-testing links and pictures by point, taps, options.
#include "general/markup/CTLabel.h"

#include "general/markup/AnimatedImageView.h"
#include "general/markup/CallPhoneTool.h"
#include "general/markup/DecodedPictureCache.h"
#include "general/markup/MarkupParser.h"
#include "general/markup/MarkupScreenTest.h"
#include "general/markup/TextCellCache.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/platform/UrlOpener.h"

#include <QDir>
#include <QPointer>
#include <QTest>

#include <cmath>

using markuptest::animatedGif;
using markuptest::solid;

namespace {

// Records every link the label asks about and every URL it hands over to be opened. answer is
// returned unchanged, so by default the label gets no decision.
struct RecordingDelegate : CTLabelDelegate {
    std::optional<bool> answer;  // what attributedLabelShouldFollowLink answers
    // Returned from openURL. When it is false, the label falls back to toolkit::UrlOpener, as the
    // second tap in ATapOnALinkReportsThatLink shows.
    bool opensItself = true;
    std::vector<LinkResult> asked;
    std::vector<QUrl> opened;

    std::optional<bool> attributedLabelShouldFollowLink(CTLabel&, const LinkResult& link) override
    {
        asked.push_back(link);
        return answer;
    }
    bool openURL(const QUrl& url) override
    {
        opened.push_back(url);
        return opensItself;
    }
};

// Counts presses that reach a widget.
struct PressCounter : QObject {
    int presses = 0;
    // Counts only presses and returns false, so the event still reaches the filtered widget.
    // Installed on host_, it sees the presses the label lets through.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        return false;
    }
};

// Builds labels the way a message cell does and taps them through the screen driver of
// MarkupScreenTest, which supplies host_, window_, driver and env_.
class CTLabelTest : public markuptest::MarkupScreenTest {
protected:
    void TearDown() override
    {
        MarkupScreenTest::TearDown();
        // The phone capability is set through a static call, so a test that turns it off would
        // leak into later tests unless it is restored here, after the base teardown.
        CallPhoneTool::setCanOpenTelephoneURLs(true);
    }

    // A label at (x, y) showing the body laid out at `width`, as a text cell does.
    CTLabel* show(const std::string& body, double width, double x = 10, double y = 10, double height = -1,
                  int32_t direction = 1)
    {
        MessageFacts message;
        // A fresh id per call ("M1", "M2", ...) keeps each built record separate when one test
        // shows several messages.
        message.messageId = "M" + std::to_string(++count_);
        message.message = body;
        message.messageDirection = direction;
        // record_ is replaced on every call, so record_->linkArray always belongs to the most
        // recently shown label.
        record_ = TextCellCache::build(message, font(), width);
        auto* label = new CTLabel(host_);
        // A negative height means the measured height rounded up, so a text 37.2 high gets a
        // 38-high frame and its last line is not cut off.
        toolkit::setFrame(label, x, y, width, height < 0 ? std::ceil(record_->textSize.height()) : height);
        record_->showIn(*label);
        label->show();
        // Lets layout and painting run so that textFrame() and tap positions are real before the
        // caller uses them.
        qttest::ScreenDriver::settle();
        return label;
    }
    static QFont font() { return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16); }

    // The middle of the characters [from, from + count) on their first line, in the label.
    static QPointF pointOf(CTLabel* label, int from, int count)
    {
        // Only the first line that holds any of the range is used. A link that wraps is therefore
        // hit on its first part.
        for (const TextFrame::Line& line : label->textFrame().lines()) {
            if (line.meets(from, count)) {
                const auto [left, right] = label->textFrame().span(line, from, count);
                return QPointF((left + right) / 2, (line.top() + line.bottom()) / 2);
            }
        }
        // Marks the test failed but still returns (0, 0), so the caller goes on and fails again at
        // that point.
        ADD_FAILURE() << "characters " << from << "+" << count << " are not shown";
        return {};
    }
    void tap(CTLabel* label, QPointF point)
    {
        // The driver taps in window coordinates, so the label-local point is mapped and rounded to
        // whole pixels first.
        driver.tapAt(window_, label->mapTo(window_, point.toPoint()));
    }

    TextCellCachePtr record_;
    int count_ = 0;
};

// Two URL objects whose links appear in order as linkArray entries 0 and 1.
const std::string kTwoLinks = R"(see [obj type="url" value="http://zarvo.example/one"] or [obj type="url" value="http://zarvo.example/two"] ok)";

TEST_F(CTLabelTest, HeightsFollowTheWidth)
{
    const std::string body =
        "Meeting notes 会议纪要: the quarterly numbers are in, 请大家在周五之前回复 and bring questions. " +
        std::string(R"([obj type="url" value="http://zarvo.example/notes"])");
    double previous = 0;
    // Widths shrink from one pass to the next, so each pass must need strictly more height than
    // the one before.
    for (double width : {300.0, 200.0, 120.0}) {
        SCOPED_TRACE(width);
        CTLabel* label = show(body, width);
        const QSizeF fits = label->sizeThatFits(QSizeF(width, 0));
        EXPECT_LE(fits.width(), width);
        // The label's own measure must match what TextCellCache computed, or cells sized from the
        // cache would clip or pad the label.
        EXPECT_EQ(fits, record_->textSize);
        EXPECT_GT(fits.height(), previous);  // narrower: more lines
        previous = fits.height();
        // Every line of the text is shown and none overlaps the next.
        const auto& lines = label->textFrame().lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());
        for (size_t i = 1; i < lines.size(); ++i) {
            // A line may not start above the previous line's top plus its ascent. Otherwise the
            // two lines would overlap.
            EXPECT_GE(lines[i].top(), lines[i - 1].top() + lines[i - 1].ascent);
        }
    }
    // An empty body measures as zero by zero, not as one empty line.
    EXPECT_EQ(show("", 100)->sizeThatFits(QSizeF(100, 0)), QSizeF(0, 0));
}

TEST_F(CTLabelTest, LongTextsAreLaidOutWhole)
{
    std::string body;
    // 400 numbered lines at width 240 give a text well over 2000 high. This checks that layout is
    // not cut short at some length.
    for (int i = 0; i < 400; ++i) {
        body += "第" + std::to_string(i) + "行 a line of a long message, ";
    }
    CTLabel* label = show(body, 240);
    EXPECT_GT(record_->textSize.height(), 2000);
    EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());
    // Every character must have a glyph in the label's font, so no box characters are drawn.
    EXPECT_TRUE(toolkit::TextSize::missingGlyphs(label->attributedText().string(), font()).isEmpty());
}

TEST_F(CTLabelTest, ATapOnALinkReportsThatLink)
{
    CTLabel* label = show(kTwoLinks, 320);
    RecordingDelegate delegate;
    label->setDelegate(&delegate);
    const LinkResult second = record_->linkArray.at(1);
    tap(label, pointOf(label, second.location, second.length));
    ASSERT_EQ(delegate.asked.size(), 1u);
    EXPECT_TRUE(delegate.asked[0].sameRange(second));
    // The delegate opened the URL itself, so the desktop opener must stay unused. After the
    // release no link is left active.
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(delegate.opened[0], QUrl("http://zarvo.example/two"));
    EXPECT_TRUE(toolkit::UrlOpener::opened().isEmpty());
    EXPECT_FALSE(label->activeLink().has_value());

    // Without its own opener the desktop opens it.
    delegate.opensItself = false;
    const LinkResult first = record_->linkArray.at(0);
    tap(label, pointOf(label, first.location, first.length));
    EXPECT_EQ(toolkit::UrlOpener::opened(), QList<QUrl>{QUrl("http://zarvo.example/one")});
}

// followsLinkTo is static and judges by scheme alone. Case does not matter, as the uppercase HTTPS
// case shows. A bare host with no scheme is not followed.
TEST(CTLabelLinks, OnlyPagesMailCallsAndTheOwnSchemeAreFollowed)
{
    toolkit::UrlOpener::setSchemeHandler("zarvo", [](const QUrl&) { return true; });
    struct Case {
        const char* address;
        bool followed;
    };
    const Case cases[] = {
        {"http://zarvo.example/a", true},
        {"HTTPS://zarvo.example/a", true},
        {"mailto:someone@zarvo.example", true},
        {"tel:13812345678", true},
        {"zarvo://chat?id=bob", true},
        {"file:///etc/passwd", false},
        {"smb://host/share", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://host/file", false},
        {"x.cn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CTLabel::followsLinkTo(QUrl(QString::fromUtf8(c.address))), c.followed);
    }
    // Once the handler is cleared, the own scheme is no longer followed. This shows it counts only
    // while a handler is registered.
    toolkit::UrlOpener::setSchemeHandler("zarvo", nullptr);
    EXPECT_FALSE(CTLabel::followsLinkTo(QUrl("zarvo://chat?id=bob")));
}

TEST_F(CTLabelTest, ALinkToAFileOpensNothingTheOwnSchemeGoesToItsHandler)
{
    std::vector<QUrl> handled;
    toolkit::UrlOpener::setSchemeHandler("zarvo", [&](const QUrl& url) {
        handled.push_back(url);
        return true;
    });
    CTLabel* label =
        show(R"(a [obj type="url" value="file:///etc/passwd"] b [obj type="url" value="zarvo://chat?id=bob"])", 320);
    RecordingDelegate delegate;
    label->setDelegate(&delegate);
    const LinkResult file = record_->linkArray.at(0);
    tap(label, pointOf(label, file.location, file.length));
    // A file link reaches neither the delegate nor the desktop opener.
    EXPECT_TRUE(delegate.opened.empty());
    EXPECT_TRUE(toolkit::UrlOpener::opened().isEmpty());

    const LinkResult own = record_->linkArray.at(1);
    tap(label, pointOf(label, own.location, own.length));
    EXPECT_TRUE(delegate.opened.empty());  // not a page for the browser
    // The own scheme goes to its registered handler and never to the delegate.
    EXPECT_EQ(handled, std::vector<QUrl>{QUrl("zarvo://chat?id=bob")});
    // Handlers are process-wide, so this one is removed before another test runs.
    toolkit::UrlOpener::setSchemeHandler("zarvo", nullptr);
}

TEST_F(CTLabelTest, TouchesOffLinksReachTheViewBehind)
{
    PressCounter behind;
    host_->installEventFilter(&behind);
    CTLabel* label = show(kTwoLinks, 320);
    RecordingDelegate delegate;
    label->setDelegate(&delegate);
    // Characters 0 to 3 are the word before the first link. Tapping them must pass the press to
    // host_ and ask the delegate nothing.
    tap(label, pointOf(label, 0, 3));  // "see"
    EXPECT_EQ(behind.presses, 1);
    EXPECT_TRUE(delegate.asked.empty());

    // Without custom links the label takes no touch at all, links in its text included.
    CTLabel* plain = show("read http://zarvo.example/x now", 320, 10, 200);
    // A label without custom links is transparent for mouse events. Even the URL detected in its
    // text cannot be tapped, and the press goes straight to host_.
    EXPECT_TRUE(plain->testAttribute(Qt::WA_TransparentForMouseEvents));
    plain->setDelegate(&delegate);
    tap(plain, pointOf(plain, 5, 10));
    EXPECT_EQ(behind.presses, 2);
    EXPECT_TRUE(delegate.asked.empty());
}

TEST_F(CTLabelTest, MovingOffALinkFollowsNothingReturningToItDoes)
{
    CTLabel* label = show(kTwoLinks, 320);
    RecordingDelegate delegate;
    label->setDelegate(&delegate);
    const LinkResult a = record_->linkArray.at(0);
    const LinkResult b = record_->linkArray.at(1);
    const QPoint onA = pointOf(label, a.location, a.length).toPoint();
    const QPoint onB = pointOf(label, b.location, b.length).toPoint();
    const QPoint aEdge = pointOf(label, a.location, 1).toPoint();

    QTest::mousePress(label, Qt::LeftButton, {}, onA);
    EXPECT_TRUE(label->activeLink().has_value());
    // Pressing on one link and releasing on another follows neither of them.
    QTest::mouseRelease(label, Qt::LeftButton, {}, onB);
    EXPECT_TRUE(delegate.asked.empty());

    // A long move along the same link still follows it.
    ASSERT_GE(std::abs(onA.x() - aEdge.x()), 10);
    QTest::mousePress(label, Qt::LeftButton, {}, onA);
    QTest::mouseRelease(label, Qt::LeftButton, {}, aEdge);
    ASSERT_EQ(delegate.asked.size(), 1u);
    EXPECT_TRUE(delegate.asked[0].sameRange(a));

    // A cancelled touch follows nothing.
    QTest::mousePress(label, Qt::LeftButton, {}, onA);
    // Cancelling drops the active link, so no later release can follow it.
    label->touchesCancelled();
    EXPECT_FALSE(label->activeLink().has_value());
}

TEST_F(CTLabelTest, DeclinedLinksAreDialled)
{
    CTLabel* label = show(R"(call [obj type="url" value="13812345678"] today)", 320);
    RecordingDelegate delegate;
    // A false answer declines the link. The label then dials instead of opening it.
    delegate.answer = false;
    label->setDelegate(&delegate);
    // Phone detection must be switched on, or the detector could not claim the digits.
    ASSERT_EQ(label->automaticallyAddLinksForType(), TextCheckingType::kLink | TextCheckingType::kPhoneNumber);
    const LinkResult link = record_->linkArray.at(0);
    tap(label, pointOf(label, link.location, link.length));
    ASSERT_EQ(delegate.asked.size(), 1u);
    // The detector's phone number wins over the custom link on the same text.
    EXPECT_EQ(delegate.asked[0].resultType, TextCheckingType::kPhoneNumber);
    // The number is dialled through the desktop opener, not through the delegate.
    EXPECT_EQ(toolkit::UrlOpener::opened(), QList<QUrl>{QUrl("tel://13812345678")});
    EXPECT_TRUE(delegate.opened.empty());

    // A device that cannot dial says so.
    CallPhoneTool::setCanOpenTelephoneURLs(false);
    tap(label, pointOf(label, link.location, link.length));
    ASSERT_TRUE(driver.lastAlert());
    // With dialling unavailable, a declined number shows this one-button alert instead of opening
    // anything.
    EXPECT_EQ(driver.lastAlert()->message, "当前设备不支持打电话");
    EXPECT_EQ(driver.lastAlert()->buttons, QStringList{"确定"});
    // Dismisses the alert so it cannot be mistaken for the one checked below.
    driver.pressAlertButton("确定");

    // A declined link that holds no number.
    CallPhoneTool::setCanOpenTelephoneURLs(true);
    CTLabel* web = show(R"([obj type="url" value="http://zarvo.example"])", 320, 10, 100);
    web->setDelegate(&delegate);
    tap(web, pointOf(web, 0, 5));
    // A declined link with no number in it gets a different alert, not a call.
    EXPECT_EQ(driver.lastAlert()->message, "手机号不可用");
}

TEST_F(CTLabelTest, LinksByCharacterIndex)
{
    CTLabel* label = show(R"(go [obj type="url" value="http://zarvo.example/a"] or call 010-62345678)", 320);
    const QString text = label->attributedText().string();
    const int custom = static_cast<int>(text.indexOf("http"));
    const int phone = static_cast<int>(text.indexOf("010"));
    auto at = [&](int i) { return label->linkAtCharacterIndex(i); };
    // Offsets +3 and +4 land inside the link and inside the number, away from their edges.
    ASSERT_TRUE(at(custom + 3));
    EXPECT_EQ(at(custom + 3)->url, QUrl("http://zarvo.example/a"));
    ASSERT_TRUE(at(phone + 4));
    EXPECT_EQ(at(phone + 4)->phoneNumber, "010-62345678");
    // Index 1 is inside the plain word before the link.
    EXPECT_FALSE(at(1));
    label->setAutomaticallyAddLinksForType(0);
    // Turning detection off removes the detected number, but the custom link stays, because it
    // comes from the markup and not from the detector.
    EXPECT_FALSE(at(phone + 4));
    EXPECT_TRUE(at(custom + 3));
}

TEST_F(CTLabelTest, MentionsFoundByPoint)
{
    // The mention is coloured only because it names the session's own nickname.
    env_->session->nickname = "Alice";
    CTLabel* label = show("hello @Alice, see [obj type=\"url\" value=\"x.cn\"]", 320);
    const int at = static_cast<int>(label->attributedText().string().indexOf("@Alice"));
    const int index = label->characterIndexAtPoint(pointOf(label, at + 2, 1));
    EXPECT_EQ(index, at + 2);
    const AttributedString::Run* run = label->attributedText().runAt(index);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->color, MarkupParser::mentionColor());
    // A mention is coloured but is not a link, so no link is found under it.
    EXPECT_FALSE(label->linkAtPoint(pointOf(label, at + 2, 1)));
    // A point outside the text gives -1, not the nearest character.
    EXPECT_EQ(label->characterIndexAtPoint(QPointF(-50, -50)), -1);
}

TEST_F(CTLabelTest, RightToLeftTextKeptInOrder)
{
    const std::string hebrew = "שלום עולם";
    CTLabel* label = show(hebrew + R"( [obj type="url" value="http://zarvo.example/he"] )" + "תודה", 320);
    RecordingDelegate delegate;
    label->setDelegate(&delegate);
    const QString text = label->attributedText().string();
    // The stored text keeps the order it was written in. Only the drawing is reversed.
    EXPECT_TRUE(text.startsWith(QString::fromStdString(hebrew)));  // logical order as written
    // Shown right to left: each letter of a word left of the one before it.
    const TextFrame::Line& line = label->textFrame().lines().at(0);
    // Starts above any possible x, so the first letter always passes the check.
    double previous = 1e9;
    for (int i = 0; i < 4; ++i) {
        const double x = label->textFrame().span(line, i, 1).first;
        EXPECT_LT(x, previous) << i;
        previous = x;
    }
    const LinkResult link = record_->linkArray.at(0);
    // Tapping still maps the drawn position back to the right link inside the right-to-left line.
    tap(label, pointOf(label, link.location, link.length));
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(delegate.opened[0], QUrl("http://zarvo.example/he"));
}

TEST_F(CTLabelTest, LayoutOptionsMoveTheDrawingArea)
{
    // Four lines in a 20-high frame: the text needs more than 40, so it is cut off.
    CTLabel* label = show("one\ntwo\nthree\nfour", 200, 10, 10, 20);
    const double needed = label->sizeThatFits(QSizeF(200, 0)).height();
    ASSERT_GT(needed, 40);
    EXPECT_EQ(label->drawingRect(), QRectF(0, 0, 200, 20));
    EXPECT_LT(label->textFrame().visibleEnd(), label->attributedText().length());  // cut off

    label->setExtendBottomToFit(true);
    // The drawing area grows by the rounded-up shortfall plus 10. For a text needing 75.3 that is
    // 20 + 56 + 10 = 86.
    EXPECT_DOUBLE_EQ(label->drawingRect().height(), 20 + std::ceil(needed - 20) + 10);
    EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());

    toolkit::setFrame(label, 10, 10, 200, needed + 50);
    // When the frame is already tall enough, there is no shortfall, and only the extra 10 is
    // added.
    EXPECT_DOUBLE_EQ(label->drawingRect().height(), needed + 50 + 10);  // a text that fits still gets 10

    label->setExtendBottomToFit(false);
    label->setCenterVertically(true);
    // Centred in a frame 50 taller than the text, the drawing area starts at 50 / 2 = 25.
    EXPECT_DOUBLE_EQ(label->drawingRect().top(), 25);
}

TEST_F(CTLabelTest, StillPicturesCountedAndHitByPoint)
{
    // Resource keys are built as file root, "/", name, "&uid=" and the jid. A picture is found
    // only under a key of that form.
    auto key = [&](const char* value) { return env_->session->fileRoot + "/" + value + "&uid=" + env_->session->jid; };
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        env_->resources->putImage(key(name), solid(80, 40));
    }
    env_->emotions->add("p1", "smile", solid(24, 24));
    auto pic = [](const char* v) { return std::string("[obj type=\"image\" value=\"") + v + "\" width=80 height=40 ]"; };
    const std::string emoticon = R"([obj type="emoticon" value="[smile]" width=p1 ])";

    // Two 80-wide pictures fit in 200 on the first line. The newline puts the third below them.
    CTLabel* label = show(pic("a.png") + pic("b.png") + "\n" + pic("c.png"), 200);
    const auto rects = label->imagesRect();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_DOUBLE_EQ(rects[0].top(), rects[1].top());
    EXPECT_LT(rects[0].right(), rects[1].left() + 0.5);
    // The third picture must sit below the first, allowing up to 3 pixels of overlap.
    EXPECT_GT(rects[2].top(), rects[0].bottom() - 3);
    EXPECT_EQ(rects[1].size(), QSizeF(80, 40));
    EXPECT_EQ(label->indexForCellImagesAtLocation(rects[1].center()), 1u);
    EXPECT_EQ(label->indexForCellImagesAtLocation(rects[2].center()), 2u);
    // A point on no picture returns index 0, the same as a hit on the first picture.
    EXPECT_EQ(label->indexForCellImagesAtLocation(QPointF(199, 1)), 0u);  // on no picture: the first's
    // Still pictures are drawn directly and get no animated view.
    EXPECT_TRUE(label->animatedViews().isEmpty());

    CTLabel* mixed = show(pic("a.png") + emoticon + pic("b.png"), 240, 10, 300);
    ASSERT_EQ(mixed->imagesRect().size(), 2u);
    // The emoticon is not counted among the pictures. Index 1 is therefore the second image
    // object, even though the emoticon sits between the two.
    EXPECT_EQ(mixed->indexForCellImagesAtLocation(mixed->imagesRect()[1].center()), 1u);
    ASSERT_EQ(mixed->animatedViews().size(), 1);
    const QRectF emo = toolkit::frame(mixed->animatedViews()[0]);
    EXPECT_EQ(emo.size(), QSizeF(24, 24));
    EXPECT_GT(emo.left(), mixed->imagesRect()[0].right() - 0.5);
    EXPECT_LT(emo.right(), mixed->imagesRect()[1].left() + 0.5);
}

TEST_F(CTLabelTest, PicturesCutOffAreNotPlaced)
{
    auto key = env_->session->fileRoot + "/t.png&uid=" + env_->session->jid;
    env_->resources->putImage(key, solid(60, 60));
    const std::string pic = R"([obj type="image" value="t.png" width=60 height=60 ])";
    // A 70-high frame fits only the first 60-high picture. The two cut-off pictures get no rect at
    // all.
    CTLabel* label = show(pic + "\n" + pic + "\n" + pic, 200, 10, 10, 70);
    EXPECT_EQ(label->imagesRect().size(), 1u);
}

TEST_F(CTLabelTest, PicturesAreReadOnlyFromTheResourceFolder)
{
    const QString folder = QString::fromStdString(env_->resources->resourceFolder());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inside = folder + "/red.png";
    const QString outside = QString::fromStdString(env_->folder("red.png"));
    ASSERT_TRUE(solid(40, 40, Qt::red).save(inside));
    ASSERT_TRUE(solid(40, 40, Qt::red).save(outside));
    // Each call builds its own label at a different y and reports whether the picture's centre was
    // drawn red.
    auto redAtPicture = [&](const QString& path, double y) {
        AttributedString text;
        text.appendPlaceholder(QSizeF(40, 40), font());
        ImageDescriptor d;
        d.width = d.height = 40;
        d.fileName = d.filePath = path;
        auto* label = new CTLabel(host_);
        toolkit::setFrame(label, 10, y, 100, 50);
        label->setAttString(text, {d});
        label->show();
        qttest::ScreenDriver::settle();
        const QImage shot = label->grab().toImage();
        // grab() returns device pixels, so the centre is scaled by the pixel ratio before
        // sampling.
        const QPointF middle = label->imagesRect().at(0).center() * shot.devicePixelRatio();
        return shot.pixelColor(middle.toPoint()) == QColor(Qt::red);
    };
    EXPECT_TRUE(redAtPicture(inside, 10));
    // The same red picture is not drawn when its path lies outside the resource folder.
    EXPECT_FALSE(redAtPicture(outside, 100));
    // A path that starts inside the folder but climbs out with ".." is refused as well.
    EXPECT_FALSE(redAtPicture(inside + "/../../../red.png", 200));
}

TEST_F(CTLabelTest, AnimatedEmoticonsStepOnTheClock)
{
    env_->emotions->addFile("p1", "dance", animatedGif(16, 16, {Qt::red, Qt::blue, Qt::green}, 10), ".gif");
    CTLabel* label = show(R"(go [obj type="emoticon" value="[dance]" width=p1 ])", 200);
    ASSERT_EQ(label->animatedViews().size(), 1);
    AnimatedImageView* view = label->animatedViews()[0];
    ASSERT_TRUE(view->isAnimated());
    EXPECT_EQ(view->frameCount(), 3);
    EXPECT_EQ(view->currentImage().pixelColor(8, 8), QColor(Qt::red));
    // After 0.1 on the clock the three-frame GIF shows frame 1. After 0.2 more, three frames have
    // passed and it wraps back to frame 0.
    qttest::ScreenDriver::advance(0.1);
    EXPECT_EQ(view->currentFrame(), 1);
    EXPECT_EQ(view->currentImage().pixelColor(8, 8), QColor(Qt::blue));
    qttest::ScreenDriver::advance(0.2);
    EXPECT_EQ(view->currentFrame(), 0);  // looped

    // A GIF picture from the resource cache animates too, and is no still picture.
    const std::string key = env_->session->fileRoot + "/a.gif&uid=" + env_->session->jid;
    env_->resources->put(key, animatedGif(40, 20, {Qt::red, Qt::green}, 20));
    CTLabel* gif = show(R"(look [obj type="image" value="a.gif" width=40 height=20 ])", 200, 10, 100);
    ASSERT_EQ(gif->animatedViews().size(), 1);
    // A GIF image object is played from the cache's source path rather than drawn as a still
    // picture.
    EXPECT_EQ(gif->animatedViews()[0]->path().toStdString(), *env_->resources->getSourcePath(key));
    EXPECT_EQ(gif->animatedViews()[0]->frameCount(), 2);
    EXPECT_EQ(toolkit::frame(gif->animatedViews()[0]).size(), QSizeF(40, 20));
    EXPECT_TRUE(gif->imagesRect().empty());
}

TEST_F(CTLabelTest, PicturesAreDecodedOnceHoweverOftenTheTextIsLaidOut)
{
    env_->emotions->addFile("p1", "dance", animatedGif(16, 16, {Qt::red, Qt::blue}, 10), ".gif");
    const std::string key = env_->session->fileRoot + "/still.png&uid=" + env_->session->jid;
    env_->resources->putImage(key, solid(30, 20, Qt::red));
    const std::string body = R"(go [obj type="emoticon" value="[dance]" width=p1 ] and [obj type="image" value="still.png" width=30 height=20 ])";
    // The cache is shared across labels, so it is cleared first and only the increase in decodes
    // is counted.
    DecodedPictureCache::shared().clear();
    const size_t decodes = DecodedPictureCache::shared().decodeCount();
    CTLabel* label = show(body, 220);
    ASSERT_EQ(label->animatedViews().size(), 1);
    ASSERT_EQ(label->imagesRect().size(), 1u);
    // A QPointer becomes null if the view is deleted. It shows whether relayout replaced the view
    // or kept it.
    QPointer<AnimatedImageView> dancing = label->animatedViews()[0];
    qttest::ScreenDriver::advance(0.1);
    EXPECT_EQ(dancing->currentFrame(), 1);
    // Each new width lays the text out again; the pictures stay decoded and
    // the emoticon keeps animating in the same view.
    for (int width : {200, 240, 180}) {
        label->resize(width, label->height() + 10);
        // grab() forces the resized label to lay out and paint at the new width.
        label->grab();
    }
    ASSERT_EQ(label->animatedViews().size(), 1);
    EXPECT_EQ(label->animatedViews()[0], dancing.data());
    // The frame is still 1, so relayout neither restarted the animation nor made a new view.
    EXPECT_EQ(dancing->currentFrame(), 1);
    // A second message with the same pictures decodes nothing more.
    show(body, 220, 10, 100);
    // One emoticon and one still picture make 2 decodes in total. The second message with the same
    // body adds none.
    EXPECT_EQ(DecodedPictureCache::shared().decodeCount() - decodes, 2u);
}

// A text in one font and colour is laid out without formats and drawn with
// its colour on the pen: it must look exactly like the same text given as
// several runs (laid out with formats), plain, highlighted and shadowed, and
// never take the label's own text colour.
TEST_F(CTLabelTest, OneRunDrawsAsTheSameTextInSeveralRuns)
{
    const QString text = QString::fromUtf8("好的 👍 see you at 十点 ");
    const QColor ink(200, 30, 60);
    const int split = static_cast<int>(text.indexOf(QLatin1String("see")));
    AttributedString one;
    one.append(text, font(), ink);
    AttributedString several;
    several.append(text.left(split), font(), ink);
    several.append(text.mid(split), font(), ink);
    ASSERT_EQ(one.runs().size(), 1u);
    ASSERT_EQ(several.runs().size(), 2u);

    struct Look {
        const char* name;
        bool highlighted;
        bool shadowed;
    };
    for (const Look& look : {Look{"plain", false, false}, Look{"highlighted", true, false}, Look{"shadowed", false, true}}) {
        SCOPED_TRACE(look.name);
        auto shot = [&](const AttributedString& string) {
            auto* label = new CTLabel(host_);
            QPalette palette = label->palette();
            // The label's own text colour is set to blue. Any strongly blue pixel would show it
            // leaked into the text.
            palette.setColor(QPalette::WindowText, Qt::blue);
            label->setPalette(palette);
            toolkit::setFrame(label, 10, 10, 260, 40);
            label->setAttributedText(string);
            if (look.highlighted) {
                label->setHighlightedTextColor(QColor(20, 160, 40));
                label->setHighlighted(true);
            }
            if (look.shadowed) {
                label->setShadowColor(QColor(0, 0, 0, 120));
                label->setShadowOffset(QPointF(1, 1));
            }
            label->show();
            qttest::ScreenDriver::settle();
            const QImage image = label->grab().toImage();
            // Each shot deletes its label so the next one is not drawn over it.
            delete label;
            return image;
        };
        const QImage fromOne = shot(one);
        const QImage fromSeveral = shot(several);
        EXPECT_EQ(fromOne, fromSeveral);
        // The text has its own colour, not the label's.
        const QColor wanted = ink;
        // The colour distance is the sum of channel differences, so 765 is the largest possible
        // value.
        int nearest = 3 * 255;
        bool blue = false;
        for (int y = 0; y < fromOne.height(); ++y) {
            for (int x = 0; x < fromOne.width(); ++x) {
                const QColor c = fromOne.pixelColor(x, y);
                nearest = std::min(nearest, std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                                                std::abs(c.blue() - wanted.blue()));
                blue = blue || (c.blue() > 200 && c.red() < 60 && c.green() < 60);
            }
        }
        // Highlighting replaces the ink with the highlight colour, so only the other looks must
        // come within 40 of the ink.
        if (!look.highlighted) EXPECT_LT(nearest, 40);
        EXPECT_FALSE(blue);
    }
}

TEST_F(CTLabelTest, PlainTextAndFontAfterLayout)
{
    auto* label = new CTLabel(host_);
    toolkit::setFrame(label, 10, 10, 200, 40);
    label->setFont(toolkit::Fonts::systemFont(22));
    // Leading and trailing whitespace is trimmed, and "\r\n" becomes "\n".
    label->setText("  hello\r\nthere  ");
    EXPECT_EQ(label->text(), "hello\nthere");
    EXPECT_EQ(label->attributedText().string(), "hello\nthere");
    EXPECT_EQ(label->attributedText().runs()[0].font.pixelSize(), 22);
    label->show();
    qttest::ScreenDriver::settle();
    // After drawing, the label's font changes to kSystemFontSizeAfterDraw, while the text's runs
    // keep the size of 22 they were laid out with.
    EXPECT_EQ(label->font().pixelSize(), CTLabel::kSystemFontSizeAfterDraw);
    // The text keeps the font it was laid out in.
    EXPECT_EQ(label->attributedText().runs()[0].font.pixelSize(), 22);
}

// A cell fills its label while the cell is hidden, then shows it.
TEST_F(CTLabelTest, LaidOutWhileHiddenItKeepsItsTextWholeWhenShownAndFollowsAResize)
{
    auto* bubble = new QWidget(host_);
    toolkit::setFrame(bubble, 10, 10, 300, 200);
    bubble->hide();
    MessageFacts message;
    message.messageId = "M-hidden";
    message.message = "Meeting notes 会议纪要: the quarterly numbers are in, 请大家在周五之前回复 and bring questions.";
    record_ = TextCellCache::build(message, font(), 280);
    auto* label = new CTLabel(bubble);
    record_->showIn(*label);
    toolkit::setFrame(label, 0, 0, 280, std::ceil(record_->textSize.height()));
    // Forces layout while the label's parent is still hidden, so the line count below comes from
    // that hidden layout.
    label->layoutIfNeeded();
    const size_t lines = label->textFrame().lines().size();
    EXPECT_EQ(label->font().pixelSize(), CTLabel::kSystemFontSizeAfterDraw);

    bubble->show();
    qttest::ScreenDriver::settle();
    EXPECT_EQ(label->font().pixelSize(), CTLabel::kSystemFontSizeAfterDraw);
    // Showing the bubble must not lay the text out again with other lines or cut any of it.
    EXPECT_EQ(label->textFrame().lines().size(), lines);
    EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());

    // Narrower, the text is laid out again on more lines.
    toolkit::setFrame(label, 0, 0, 140, 190);
    // No settle is needed. Reading the frame after a narrower setFrame already gives more lines.
    EXPECT_GT(label->textFrame().lines().size(), lines);
    EXPECT_EQ(label->textFrame().visibleEnd(), label->attributedText().length());
}

}  // namespace
