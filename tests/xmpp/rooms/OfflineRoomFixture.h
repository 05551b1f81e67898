#pragma once
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/engine/XmppStack.h"

#include "RecordingRoomDelegate.h"

#include "base/VirtualClock.h"
#include "base/XmlElement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

// Rooms of a stack that never connects: what they read from presences and
// messages, and what they report. Each room gets a name of its own, since
// confirmed joins are remembered for the whole process.
class OfflineRoomFixture : public ::testing::Test {
protected:
    static constexpr const char* kDomain = "im.test";

    void SetUp() override {
        stack_ = XmppStack::create(clock_);
        stack_->setDomain(kDomain);
        stack_->setChatRoomDelegate(delegate_);
    }

    std::shared_ptr<XmppChatRoom> newRoom(const std::string& stem = "room") {
        static std::atomic<int> counter{0};
        const std::string name = stem + std::to_string(++counter) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        auto room = XmppChatRoom::initChatRoomWithXmppStack(stack_, kDomain, name + "@conference." + kDomain);
        room->setRoomName(name);
        return room;
    }

    // The stanza text with ROOM replaced by the room's JID.
    static base::XmlElementPtr stanza(const std::string& text, const XmppChatRoom& room) {
        std::string xml = text;
        for (size_t at; (at = xml.find("ROOM")) != std::string::npos;)
            xml.replace(at, 4, room.groupId());
        auto element = base::XmlElement::parse(xml);
        EXPECT_TRUE(element) << xml;
        return element;
    }

    // Waits for `count` reports in all, then lets the room's queue run dry.
    std::vector<std::string> reports(const XmppChatRoom& room, size_t count) {
        delegate_->log.waitFor([count](const std::vector<std::string>& lines) { return lines.size() >= count; }, 10);
        room.runningQueue()->sync([] {});
        return delegate_->log.lines();
    }

    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    std::shared_ptr<RecordingRoomDelegate> delegate_ = std::make_shared<RecordingRoomDelegate>();
    std::shared_ptr<XmppStack> stack_;
};
