// Laid-out messages kept per message: asked again, answered without a new
// layout; asked for another width, font, body or direction, laid out anew.
#include "general/markup/TextLayoutCache.h"

#include "general/markup/CTLabel.h"
#include "general/markup/MarkupStandIns.h"
#include "general/markup/TextCellCache.h"
#include "toolkit/core/Fonts.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <cmath>

using markuptest::MarkupTest;
using markuptest::solid;

namespace {

// Builds only the facts the cache uses. Direction defaults to 1, and the tests use 0 as the other
// direction.
MessageFacts message(const std::string& id, const std::string& body, int32_t direction = 1)
{
    MessageFacts m;
    m.messageId = id;
    m.message = body;
    m.messageDirection = direction;
    return m;
}

QFont chatFont(double size)
{
    return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", size);
}

// Mixes wrapping Latin text, CJK characters and one url object, so it wraps at narrow widths and
// yields exactly one link.
const std::string kBody =
    "A message long enough to wrap over a few lines at the narrow widths, 中文也在这里 "
    "[obj type=\"url\" value=\"http://zarvo.example/doc\"]";

class TextLayoutCacheTest : public MarkupTest {};

TEST_F(TextLayoutCacheTest, SecondRequestIsAnsweredWithoutLayingOut)
{
    TextLayoutCache cache;
    const TextCellCachePtr first = cache.cacheFor(message("m1", kBody), chatFont(16), 240);
    ASSERT_TRUE(first);
    EXPECT_GT(first->textSize.height(), 0);
    EXPECT_EQ(cache.layoutCount(), 1u);
    // Equal pointers show the kept record itself came back, not a fresh layout of the same text.
    EXPECT_EQ(cache.cacheFor(message("m1", kBody), chatFont(16), 240), first);
    EXPECT_EQ(cache.find(message("m1", kBody), chatFont(16), 240), first);
    EXPECT_EQ(cache.layoutCount(), 1u);
}

TEST_F(TextLayoutCacheTest, AnotherWidthFontBodyOrDirectionIsLaidOutAgain)
{
    TextLayoutCache cache;
    const MessageFacts m = message("m1", kBody);
    const TextCellCachePtr base = cache.cacheFor(m, chatFont(16), 240);
    struct Case {
        const char* name;
        MessageFacts message;
        QFont font;
        double width;
    };
    const Case cases[] = {
        {"narrower", m, chatFont(16), 120},
        {"larger font", m, chatFont(22), 240},
        {"edited body", message("m1", kBody + " (edited)"), chatFont(16), 240},
        {"other direction", message("m1", kBody, 0), chatFont(16), 240},
    };
    // Counts from the one layout made for the base shape.
    size_t layouts = cache.layoutCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // find must not match a record made for a different width, font, body or direction.
        EXPECT_FALSE(cache.find(c.message, c.font, c.width));
        const TextCellCachePtr fresh = cache.cacheFor(c.message, c.font, c.width);
        EXPECT_EQ(cache.layoutCount(), ++layouts);
        EXPECT_NE(fresh, base);
        // The size is the one a fresh layout gives, never the kept one.
        EXPECT_EQ(fresh->textSize, TextCellCache::build(c.message, c.font, c.width)->textSize);
        // The cache keeps one record per message, so going back to the first shape replaces the
        // record and is counted as a layout. This keeps every case a miss.
        cache.cacheFor(m, chatFont(16), 240);  // back to the first shape
        ++layouts;
    }
    // A narrower width wraps into more lines, and a larger font gives taller lines, so both are
    // taller than the base.
    EXPECT_GT(cache.cacheFor(m, chatFont(16), 120)->textSize.height(), base->textSize.height());
    EXPECT_GT(cache.cacheFor(m, chatFont(22), 240)->textSize.height(), base->textSize.height());
    // One record per message, whatever it was asked for.
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TextLayoutCacheTest, ForgettingAMessageLaysItOutAgain)
{
    // An emoticon that arrives later: the message must be laid out anew to show it.
    TextLayoutCache cache;
    const MessageFacts m = message("m2", "hi [obj type=\"emoticon\" value=\"[wave]\" width=p1 ]");
    EXPECT_TRUE(cache.cacheFor(m, chatFont(16), 240)->images.empty());
    emotions->add("p1", "wave", solid(30, 30));
    // A hit returns the kept record without looking at the store again, so the new picture is not
    // seen yet.
    EXPECT_TRUE(cache.cacheFor(m, chatFont(16), 240)->images.empty());  // kept
    cache.removeMessage("m2");
    EXPECT_EQ(cache.cacheFor(m, chatFont(16), 240)->images.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(TextLayoutCacheTest, AMessageIsTypesetOnceForMeasuringAndDrawing)
{
    // The counters are running totals, so only the differences are compared and earlier tests
    // don't matter.
    const size_t typesets = TextFramesetter::typesetCount();
    const size_t lineLayouts = TextFramesetter::lineLayoutCount();
    const TextCellCachePtr record = TextCellCache::build(message("m3", kBody), chatFont(16), 240);
    for (const AttributedString::Run& run : record->attString.runs()) {
        EXPECT_EQ(run.font, chatFont(16));
    }
    EXPECT_EQ(record->linkArray.size(), 1u);
    EXPECT_EQ(record->CellSize, record->textSize);
    const TextFramesetterPtr kept = record->frameRef();
    ASSERT_TRUE(kept);

    // Shown in a label as wide as the text (a cell's bubble), and drawn.
    CTLabel label;
    label.resize(static_cast<int>(std::ceil(record->textSize.width())), static_cast<int>(std::ceil(record->textSize.height())));
    // False means the record already held its typesetting and the label took it. The test at 579
    // shows true when the label had to make one.
    EXPECT_FALSE(record->showIn(label));
    // grab paints the label offscreen, so drawing happens here.
    label.grab();
    EXPECT_EQ(label.frameRef(), kept);
    EXPECT_EQ(label.textFrame().lines().size(), static_cast<size_t>(kept->layoutAt(240)->lineCount()));

    CTLabel again;
    again.resize(240, 100);
    EXPECT_FALSE(record->showIn(again));  // shown again: the same typesetting
    again.grab();
    EXPECT_EQ(again.frameRef(), kept);
    EXPECT_EQ(again.customLinks().size(), 1u);
    // Exactly one typesetting and one line layout cover the build, both showIn calls and both
    // drawings.
    EXPECT_EQ(TextFramesetter::typesetCount() - typesets, 1u);
    EXPECT_EQ(TextFramesetter::lineLayoutCount() - lineLayouts, 1u);

    EXPECT_TRUE(TextCellCache::build(message("m4", ""), chatFont(16), 240)->attString.isEmpty());
}

TEST_F(TextLayoutCacheTest, ALabelWithoutARecordKeepsWhatItMadeForTheRecord)
{
    TextCellCache record;
    // Only the string is copied, so this record starts without a framesetter.
    record.attString = TextCellCache::build(message("m5", kBody), chatFont(16), 240)->attString;
    CTLabel label;
    label.resize(240, 200);
    EXPECT_TRUE(record.showIn(label));  // the label made one; the record keeps it
    EXPECT_EQ(label.frameRef(), record.frameRef());
}

TEST_F(TextLayoutCacheTest, AnotherLookDropsTheRecords)
{
    TextLayoutCache cache;
    cache.setLook("red on white");
    const TextCellCachePtr first = cache.cacheFor(message("m6", kBody), chatFont(16), 240);
    // Setting the same look again keeps the records; only a different look drops them.
    cache.setLook("red on white");
    EXPECT_EQ(cache.cacheFor(message("m6", kBody), chatFont(16), 240), first);
    cache.setLook("blue on white");
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_NE(cache.cacheFor(message("m6", kBody), chatFont(16), 240), first);
    // One layout before the look changed and one after it.
    EXPECT_EQ(cache.layoutCount(), 2u);
}

TEST_F(TextLayoutCacheTest, ATextShownWithoutItsPictureIsMarkedAndCanBeDropped)
{
    TextLayoutCache cache;
    const MessageFacts waving = message("m7", "hi [obj type=\"emoticon\" value=\"[wave]\" width=p1 ]");
    const MessageFacts picture = message("m8", "look [obj type=\"image\" value=\"imageData\" ]");
    // Both are marked: the emoticon is not in the store, and the image object has no picture to
    // show.
    EXPECT_TRUE(cache.cacheFor(waving, chatFont(16), 240)->missingPictures);
    EXPECT_TRUE(cache.cacheFor(picture, chatFont(16), 240)->missingPictures);
    EXPECT_FALSE(cache.cacheFor(message("m9", kBody), chatFont(16), 240)->missingPictures);
    // Only m9, which needs no picture, survives.
    cache.removeRecordsMissingPictures();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.find(message("m9", kBody), chatFont(16), 240));

    emotions->add("p1", "wave", solid(30, 30));
    // The message was dropped, so it is laid out again and finds the emoticon added just before.
    const TextCellCachePtr arrived = cache.cacheFor(waving, chatFont(16), 240);
    EXPECT_FALSE(arrived->missingPictures);
    EXPECT_EQ(arrived->images.size(), 1u);
}

}  // namespace
