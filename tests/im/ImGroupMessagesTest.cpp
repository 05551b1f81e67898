// Incoming group messages through the event table on the virtual clock:
// direction by the sender's room nick, mentions of everyone and of me, the
// debounced group sound, what is stored and counted, the window shake, and
// live-location invitations in a group.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"

namespace group_messages_test {

using base::Value;
namespace N = ImNotifications;

// The group's JID as groupPayload's fromId "team" and domain "conference.localhost" join into it;
// every lookup of group state in these tests uses it.
constexpr const char* kGroup = "team@conference.localhost";

class ImGroupMessages : public ImManagerFixture {
protected:
    // The base SetUp runs first so that manager_ exists before its hooks are set; log_ is made
    // last, so it records only what the test body raises.
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        // My display name is "Alice Liu"; my room nick is my user name.
        manager_->hooks().myNickname = [] { return std::string("Alice Liu"); };
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotificationMessageUpdate, N::kAtALLChange, N::kAtMeChange, N::kMsgNotReadCountChange,
            N::kBeignShareLocation, N::kNotificationSessionListUpdate});
    }
    // The log is released before the base teardown, the reverse of the order SetUp made them in.
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }

    // The room nick in nickName, not the display name, decides whether the message is mine. The
    // stamp comes from the virtual clock. The type defaults to 1 and extendInfo to empty.
    Value groupPayload(const std::string& nick, const std::string& msgId, const std::string& text, int type = 1,
                       const std::string& extendInfo = "") const {
        return Value{{"fromId", "team"},  {"domain", "conference.localhost"}, {"nickName", nick},
                     {"msg", text},       {"stamp", now()},                   {"msgId", msgId},
                     {"payformType", 0},  {"msgType", type},                  {"extendInfo", extendInfo},
                     {"chatId", ""}};
    }
    // Sounds played since the fixture started, so counts only grow within a test.
    size_t sounds() const { return app_->playedSounds().size(); }
    // Keeps the text after the last '/'; a path without one gives npos, which wraps to 0 after the
    // +1, so the whole path is kept.
    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        for (const auto& path : app_->playedSounds()) names.push_back(path.substr(path.rfind('/') + 1));
        return names;
    }

    std::unique_ptr<NotificationLog> log_;
};

// One mention case: name becomes the test's name, and atAll and atMe are the markers expected
// after bob sends text.
struct MentionCase {
    std::string name;
    std::string text;
    bool atAll;
    bool atMe;
};

// Lets gtest print a failing parameter as its case name alone.
void PrintTo(const MentionCase& c, std::ostream* os) { *os << c.name; }

class ImGroupMentions : public ImGroupMessages, public ::testing::WithParamInterface<MentionCase> {};

// The direction is asserted first so that a message filed as mine stops the test before the marker
// checks. A set at-all marker is an object and a set at-me marker is an array of senders.
TEST_P(ImGroupMentions, MarkTheEarliestMatchingPiece) {
    const MentionCase& c = GetParam();
    raise(XmppEventGroupMsg, groupPayload("bob", "G1", c.text));
    settle();
    ASSERT_EQ(row("G1")["MsgDirection"], 1);
    EXPECT_EQ(manager_->getAtAllInfoByJid(kGroup).is_object(), c.atAll);
    EXPECT_EQ(manager_->getHasAtMeByJid(kGroup).is_array(), c.atMe);
    if (c.atAll) {
        EXPECT_EQ(manager_->getAtAllInfoByJid(kGroup),
                  (Value{{"MsgId", "G1"}, {"NickName", "bob"}, {"Content", c.text}}));
    }
    if (c.atMe) EXPECT_EQ(manager_->getHasAtMeByJid(kGroup), Value::array({"bob"}));
}

// Taken together, the cases show that "@all" matches in any case and as the start of a word, that
// only the earlier of two mentions marks, and that words without '@' never count. The name
// generator needs each case name to be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImGroupMentions,
    ::testing::Values(MentionCase{"AtAllInAnyCase", "hi @All please read", true, false},
                      MentionCase{"AtAllMembersInChinese", "@全体成员 开会", true, false},
                      MentionCase{"AtAWordBeginningWithAll", "@allegro", true, false},
                      MentionCase{"AtMe", "ping @Alice Liu now", false, true},
                      MentionCase{"AllBeforeMeSetsAllOnly", "@all and @Alice Liu", true, false},
                      MentionCase{"MeBeforeAllSetsMeOnly", "@Alice Liu and @all", false, true},
                      MentionCase{"LeadingWordsAreNotMentions", "all of us and Alice Liu, @carol", false, false},
                      MentionCase{"NoAtSign", "all Alice Liu", false, false}),
    [](const ::testing::TestParamInfo<MentionCase>& info) { return info.param.name; });

// With the group on screen, no marker is set and no unread change is posted. The extra second is
// well past the delay, so even a late group sound would show here.
TEST_F(ImGroupMessages, MentionsInTheGroupOnScreenSetNoMarker) {
    manager_->setCurrentSessionUserId(std::string(kGroup));
    raise(XmppEventGroupMsg, groupPayload("bob", "G1", "@all come"));
    settle();
    EXPECT_TRUE(manager_->getAtAllInfoByJid(kGroup).is_null());
    EXPECT_EQ(log_->count(N::kMsgNotReadCountChange), 0u);
    virtualClock_->advance(1);
    EXPECT_EQ(sounds(), 0u);
}

// Five group messages arrive 0.02 s apart, and one single chat arrives between them. The group's
// sound waits until 0.1 s have passed with no newer group message, while the single chat sounds at
// once.
TEST_F(ImGroupMessages, ABurstSoundsOnceAfterItsLastMessageWhileASingleChatSoundsAtOnce) {
    for (int i = 0; i < 5; ++i) {
        raise(XmppEventGroupMsg, groupPayload("bob", "B" + std::to_string(i), "line"));
        settle();
        if (i == 2) {
            raise(XmppEventChatMsg, chatPayload("carol", "S1", "direct", now()));
            settle();
            EXPECT_EQ(sounds(), 1u) << "the single chat sounds at once";
        }
        // The clock also advances after the fifth message, so 0.02 s have passed since it when the
        // loop ends.
        virtualClock_->advance(0.02);
    }
    EXPECT_EQ(sounds(), 1u);
    virtualClock_->advance(0.079);  // 0.099 s after the fifth
    settle();
    EXPECT_EQ(sounds(), 1u);
    // 0.099 + 0.002 = 0.101 s after the fifth message, just past the 0.1 s wait, so the one
    // pending group sound plays.
    virtualClock_->advance(0.002);
    settle();
    EXPECT_EQ(sounds(), 2u);
    // A further second adds nothing, so the whole burst sounded once, not once per message.
    virtualClock_->advance(1);
    EXPECT_EQ(sounds(), 2u);
    // Only the five group lines count here; carol's single chat is counted under her own JID.
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::string(kGroup)), 5);
}

// A type-512 message waits the same 0.1 s as other group sounds, then plays hongbao.aac instead of
// the ordinary sound.
TEST_F(ImGroupMessages, ARedPacketPlaysItsOwnSoundAfterTheDelay) {
    raise(XmppEventGroupMsg, groupPayload("bob", "R1", "red packet", 512));
    settle();
    EXPECT_TRUE(soundNames().empty());
    virtualClock_->advance(0.1);
    settle();
    EXPECT_EQ(soundNames(), std::vector<std::string>{"hongbao.aac"});
}

TEST_F(ImGroupMessages, MyRoomNickDecidesMineAndADisplayNameTwinIsAnotherMember) {
    // The room echoes my own message: stored with direction 0, nothing
    // counted, marked or sounded.
    raise(XmppEventGroupMsg, groupPayload("alice", "E1", "@all from me"));
    // Another member whose nick is my display name is not me.
    raise(XmppEventGroupMsg, groupPayload("Alice Liu", "T1", "I am somebody else"));
    // Both events arrive before the settle, and the 0.2 s advance is past the group sound's wait.
    settle();
    virtualClock_->advance(0.2);
    settle();
    EXPECT_EQ(row("E1")["MsgDirection"], 0);
    EXPECT_EQ(row("E1")["From"], "alice");
    EXPECT_EQ(row("T1")["MsgDirection"], 1);
    // The echo's "@all" sets no marker, and only T1 adds one unread message and one sound.
    EXPECT_TRUE(manager_->getAtAllInfoByJid(kGroup).is_null());
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::string(kGroup)), 1);
    EXPECT_EQ(sounds(), 1u);
    // The nick is compared without regard to case, so "ALICE" still counts as mine.
    EXPECT_EQ(manager_->getGroupMsgDirectionWithNickName("ALICE"), 0);
}

// An image event of type 3 is stored as MsgType 1 and a file keeps type 5. The second F1 is
// dropped, so F1's Content stays the file JSON. The voice message is recognised by its added
// msgtype key.
TEST_F(ImGroupMessages, StoredTypesKeepTheSenderAndDuplicatesAreDropped) {
    raise(XmppEventGroupImage, groupPayload("bob", "I1", "[obj type=\"image\" value=\"a/b\"]", 3));
    raise(XmppEventGroupFile, groupPayload("bob", "F1", R"({"FileName":"a.pdf"})", 5));
    raise(XmppEventGroupMsg, groupPayload("bob", "F1", "again"));
    Value voice = groupPayload("bob", "V1", R"({"HttpUrl":"v"})", 2);
    voice["msgtype"] = "msgVoice";
    raise(XmppEventGroupMsg, voice);
    settle();
    EXPECT_EQ(row("I1")["MsgType"], 1);
    EXPECT_EQ(row("I1")["From"], "bob");
    EXPECT_EQ(row("I1")["XmppId"], kGroup);
    EXPECT_EQ(row("F1")["MsgType"], 5);
    EXPECT_EQ(row("F1")["Content"], R"({"FileName":"a.pdf"})");
    EXPECT_EQ(row("V1")["MsgType"], 2);
    // Updates of messageType 101 are skipped, so the count covers only the image, the file and the
    // voice; the dropped duplicate posts no update.
    size_t announced = 0;
    for (const auto& e : log_->named(N::kNotificationMessageUpdate))
        if (e.message && e.message->messageType != 101) ++announced;
    EXPECT_EQ(announced, 3u);
    EXPECT_EQ(sessionRow(kGroup)["ChatType"], 2);
}

// Type 1024 is stored only when From_User in extendInfo is my user name; a type 1025 whose
// extendInfo is not JSON is not stored either.
TEST_F(ImGroupMessages, ClaimedRedPacketsAreKeptOnlyForTheirOwner) {
    raise(XmppEventGroupMsg, groupPayload("bob", "C1", "claimed", 1024, R"({"From_User":"alice"})"));
    raise(XmppEventGroupMsg, groupPayload("bob", "C2", "claimed", 1024, R"({"From_User":"carol"})"));
    raise(XmppEventGroupMsg, groupPayload("bob", "C3", "paid", 1025, "not json"));
    settle();
    EXPECT_TRUE(row("C1").is_object());
    EXPECT_TRUE(row("C2").is_null());
    EXPECT_TRUE(row("C3").is_null());
}

// Both shakes share the id K1 and are never stored, so nothing drops the second as a duplicate and
// both are announced. Nothing is counted, yet one sound plays after the delay and a conversation
// row appears.
TEST_F(ImGroupMessages, AWindowShakeIsAnnouncedCountedNeverStored) {
    raise(XmppEventGroupShock, groupPayload("bob", "K1", "shake", 10));
    raise(XmppEventGroupShock, groupPayload("bob", "K1", "shake", 10));
    settle();
    EXPECT_TRUE(row("K1").is_null());
    const auto updates = log_->named(N::kNotificationMessageUpdate);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].message->message, "bob给您发送了一个窗口抖动。");
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::string(kGroup)), 0);
    virtualClock_->advance(0.1);
    settle();
    EXPECT_EQ(sounds(), 1u);
    EXPECT_TRUE(sessionRow(kGroup).is_object());
}

// My own type-8192 echo starts no share. Bob's invitation posts one begin event, with the group as
// its object and the parsed extendInfo as userInfo, files its share id for the group, lists bob's
// fromId as the only user, and is stored.
TEST_F(ImGroupMessages, AnotherMembersShareInvitationIsFiledMyEchoIsNot) {
    const std::string mine = R"({"shareId":"S-mine","fromId":"alice@localhost"})";
    const std::string theirs = R"({"shareId":"S-bob","fromId":"bob@localhost"})";
    raise(XmppEventGroupMsg, groupPayload("alice", "L1", "sharing", 8192, mine));
    settle();
    EXPECT_EQ(log_->count(N::kBeignShareLocation), 0u);
    EXPECT_FALSE(manager_->getShareLocationIdByJid(kGroup));
    raise(XmppEventGroupMsg, groupPayload("bob", "L2", "sharing", 8192, theirs));
    settle();
    const auto begun = log_->named(N::kBeignShareLocation);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].object, kGroup);
    EXPECT_EQ(begun[0].userInfo, Value::parse(theirs));
    EXPECT_EQ(manager_->getShareLocationIdByJid(kGroup), "S-bob");
    EXPECT_EQ(manager_->getShareLocationUsersByShareLocationId("S-bob"),
              std::vector<std::string>{"bob@localhost"});
    EXPECT_TRUE(row("L2").is_object());
}

}  // namespace group_messages_test
