#pragma once
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/engine/XmppStack.h"

#include "RecordingRoomDelegate.h"
#include "xmpp/ScriptedSessionFixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>

// A logged-in session against the scripted server, with a room of it: the
// room's requests are read on the server side and answered by the test while
// the room waits for them on another thread.
class RoomSessionFixture : public ScriptedSessionFixture {
protected:
    void SetUp() override {
        ScriptedSessionFixture::SetUp();
        stack_->setChatRoomDelegate(roomDelegate_);
        stack_->setProductType(1);
    }

    // A room of a name no other test uses (joins are remembered per process).
    std::shared_ptr<XmppChatRoom> newRoom(const std::string& stem = "team") {
        static std::atomic<int> counter{0};
        const std::string name = stem + std::to_string(++counter) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        auto room = XmppChatRoom::initChatRoomWithXmppStack(stack_, "localhost", name + "@conference.localhost");
        room->setRoomName(name);
        return room;
    }

    template <class F>
    static auto inBackground(F f) {
        return std::async(std::launch::async, std::move(f));
    }

    template <class T>
    static bool ready(std::future<T>& f, double seconds = 10) {
        return f.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    }

    // The client's next IQ, past the requests every login sends.
    base::XmlElementPtr nextRequest(double seconds = 10) {
        for (;;) {
            auto iq = next("iq", seconds);
            if (!isLoginRequest(iq)) return iq;
        }
    }

    // Answers a request of the client, from the address it went to.
    void answer(const base::XmlElementPtr& iq, const std::string& inner, const std::string& type = "result") {
        ASSERT_TRUE(iq);
        std::string reply = "<iq type='" + type + "' id='" + iq->attributeValue("id") + "'";
        if (iq->hasAttribute("to"))
            reply += " from='" + iq->attributeValue("to") + "'";
        reply += ">" + inner + "</iq>";
        ASSERT_TRUE(peer_.send(reply));
    }

    // The element's text with its namespace declarations, for comparisons.
    static std::string xml(const base::XmlElementPtr& element) { return element ? element->toString() : "(none)"; }

    std::shared_ptr<RecordingRoomDelegate> roomDelegate_ = std::make_shared<RecordingRoomDelegate>();
};
