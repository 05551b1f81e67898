// The laid-out texts kept of closed chats: handed to one screen at a time,
// bounded by conversations and by records, and never a record that waited
// for a picture.
#include "chat/single/KeptChatLayouts.h"

#include "general/markup/TextLayoutCache.h"

#include <gtest/gtest.h>

#include <QFont>

#include <memory>
#include <string>

namespace {

// Records made without typesetting; a body with "missing" stands in for a
// text whose picture was not there yet.
TextLayoutCache screenLayouts() {
    return TextLayoutCache([](const MessageFacts& message, const QFont&, double) {
        auto record = std::make_shared<TextCellCache>();
        record->missingPictures = message.message.find("missing") != std::string::npos;
        return record;
    });
}

MessageFacts message(const std::string& id, const std::string& body = "text") {
    MessageFacts m;
    m.messageId = id;
    m.message = body;
    return m;
}

// A screen of `conversation` that laid out `count` texts and went.
void closeScreen(KeptChatLayouts& kept, const std::string& conversation, int count) {
    TextLayoutCache layouts = screenLayouts();
    kept.handOut(conversation, layouts);
    for (int i = 0; i < count; ++i) layouts.cacheFor(message(conversation + std::to_string(i)), QFont(), 300);
    kept.keep(conversation, layouts);
    EXPECT_EQ(layouts.size(), 0u);
}

TEST(KeptChatLayouts, HandsARecordToOneScreenAtATime) {
    KeptChatLayouts kept;
    TextLayoutCache first = screenLayouts();
    const TextCellCachePtr record = first.cacheFor(message("m1"), QFont(), 300);
    first.setLook("look");
    first.cacheFor(message("m1"), QFont(), 300);
    kept.keep("bob", first);
    EXPECT_EQ(kept.records(), 1u);

    TextLayoutCache second = screenLayouts();
    kept.handOut("bob", second);
    EXPECT_EQ(second.look(), "look");
    ASSERT_TRUE(second.find(message("m1"), QFont(), 300));
    EXPECT_EQ(second.layoutCount(), 0u);
    // A second screen of the same conversation starts with nothing.
    TextLayoutCache third = screenLayouts();
    kept.handOut("bob", third);
    EXPECT_EQ(third.size(), 0u);
    EXPECT_EQ(kept.conversations(), 0u);
}

TEST(KeptChatLayouts, KeepsNoRecordThatWaitedForAPicture) {
    KeptChatLayouts kept;
    TextLayoutCache layouts = screenLayouts();
    layouts.cacheFor(message("plain"), QFont(), 300);
    layouts.cacheFor(message("pic", "a missing picture"), QFont(), 300);
    kept.keep("bob", layouts);
    TextLayoutCache next = screenLayouts();
    kept.handOut("bob", next);
    EXPECT_TRUE(next.find(message("plain"), QFont(), 300));
    EXPECT_FALSE(next.find(message("pic", "a missing picture"), QFont(), 300));
}

TEST(KeptChatLayouts, ForgetsTheConversationsClosedLongestAgoBeyondItsBounds) {
    KeptChatLayouts kept(3, 100);
    for (const char* name : {"a", "b", "c", "d"}) closeScreen(kept, name, 10);
    EXPECT_EQ(kept.conversations(), 3u);
    EXPECT_EQ(kept.records(), 30u);
    TextLayoutCache a = screenLayouts();
    kept.handOut("a", a);
    EXPECT_EQ(a.size(), 0u);

    // Reopened, "b" is the newest; with the 85 records of "e" only one
    // other conversation fits.
    closeScreen(kept, "b", 10);
    closeScreen(kept, "e", 85);
    EXPECT_EQ(kept.conversations(), 2u);
    EXPECT_EQ(kept.records(), 95u);
    for (const char* gone : {"c", "d"}) {
        TextLayoutCache layouts = screenLayouts();
        kept.handOut(gone, layouts);
        EXPECT_EQ(layouts.size(), 0u) << gone;
    }

    // A conversation over the bound on its own is not kept, and costs the
    // others nothing.
    closeScreen(kept, "f", 101);
    EXPECT_EQ(kept.conversations(), 2u);
    EXPECT_EQ(kept.records(), 95u);
    kept.clear();
    EXPECT_EQ(kept.conversations(), 0u);
}

}  // namespace
