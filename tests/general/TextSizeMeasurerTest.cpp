// The message model's text measurement on the screens' fonts: wrapping at
// the width, one answer on any thread, and the font names it understands.
#include "general/categories/TextSizeMeasurer.h"

#include "base/SerialQueue.h"

#include <gtest/gtest.h>

namespace {

const TextFont kSystem17{"system", 17};

TEST(TextSizeMeasurerTest, LongTextWrapsAtTheWidth)
{
    TextSizeMeasurer measurer;
    const ContentSize line = measurer.measure("Hello", kSystem17, 200);
    const std::string longText =
        "A message long enough to need several lines when the bubble is only two hundred points wide.";
    const ContentSize wrapped = measurer.measure(longText, kSystem17, 200);
    EXPECT_GT(line.width, 0);
    EXPECT_GT(line.height, 0);
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GE(wrapped.height, 2 * line.height) << "at least two lines";
    // Unbounded in height: the whole text is measured, and wider gives fewer lines.
    EXPECT_LT(measurer.measure(longText, kSystem17, 2000).height, wrapped.height);
}

TEST(TextSizeMeasurerTest, AWorkerThreadMeasuresAsTheMainThreadDoes)
{
    TextSizeMeasurer measurer;
    const std::vector<std::string> texts = {"Hello", "你好，世界。这是一段会换行的中文消息文字，足够长。",
                                            "A message long enough to wrap at one hundred and twenty points."};
    auto queue = base::SerialQueue::create("text size test");
    for (const auto& text : texts) {
        const ContentSize onMain = measurer.measure(text, kSystem17, 120);
        ContentSize onWorker;
        queue->sync([&] { onWorker = measurer.measure(text, kSystem17, 120); });
        EXPECT_EQ(onWorker, onMain) << text;
    }
}

TEST(TextSizeMeasurerTest, NamedFamiliesAreTheInterfaceFontBoldWhenTheNameSaysSo)
{
    TextSizeMeasurer measurer;
    const std::string text = "Wide words WWWW";
    const ContentSize system = measurer.measure(text, kSystem17, 1000);
    EXPECT_EQ(measurer.measure(text, {"PingFang SC", 17}, 1000), system);
    EXPECT_GT(measurer.measure(text, {"Helvetica-Bold", 17}, 1000).width, system.width);
    EXPECT_GT(measurer.measure(text, {"system", 24}, 1000).width, system.width);
}

}  // namespace
