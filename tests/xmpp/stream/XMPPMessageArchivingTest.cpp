/*
 * Runs XMPPMessageArchiving against a logged-in harness stream, with a storage that records each
 * archived message's id and direction. After login the module asks the server for archiving
 * preferences. The test answers with that request's id from several senders that are not the
 * server, which must be ignored, and then from the account's bare JID in different letter case,
 * which must be accepted. It then checks that an incoming chat and a sent chat are archived and a
 * headline is not.
 */
#include "StreamHarness.h"
#include "WaitUntil.h"

#include "xmpp/stream/XMPPMessageArchiving.h"

#include "base/SerialQueue.h"

#include <gtest/gtest.h>

namespace {

class Storage : public XMPPMessageArchivingStorage {
public:
    bool configureWithParent(XMPPMessageArchiving&) override { return true; }
    void archiveMessage(const base::XmlElementPtr& m, bool outgoing) override {
        // The module calls archiveMessage off the test thread while the test reads the list, so
        // both sides take the lock.
        std::lock_guard<std::mutex> lock(mutex);
        archived.emplace_back(m->attributeValue("id"), outgoing);
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> archived;
};

TEST(XMPPMessageArchiving, AsksForPreferencesAndArchivesChats) {
    auto queue = base::SerialQueue::create("xmppRunningQueue");
    StreamHarness h;
    Storage storage;
    auto archiving = std::make_shared<XMPPMessageArchiving>(&storage, queue);
    ASSERT_TRUE(archiving->activate(h.stream));
    // The mark is taken before login so the pref query is searched only in what login and later
    // steps wrote.
    const size_t mark = h.wire->written().size();
    ASSERT_TRUE(h.login());
    ASSERT_TRUE(h.wire->waitForWrittenContaining("urn:xmpp:archive"));
    const std::string w = h.wire->written();
    const size_t pref = w.find("<pref xmlns=\"urn:xmpp:archive\"", mark);
    ASSERT_NE(pref, std::string::npos) << w;
    // Backs up from the pref element to its enclosing iq to read the id the answers must echo.
    const size_t iq = w.rfind("<iq", pref);
    const size_t idAt = w.find("id=\"", iq) + 4;
    const std::string id = w.substr(idAt, w.find('"', idAt) - idAt);
    // Only the server answers: the same id from anyone else is not the
    // answer (a later, accepted answer would otherwise be ignored).
    for (const char* from : {"mallory@localhost", "alice@localhost/other", "evil.example", "localhost/x"}) {
        h.wire->push("<iq type='result' id='" + id + "' from='" + from +
                     "'><pref xmlns='urn:xmpp:archive'><default save='false'/></pref></iq>");
    }
    // Differs from the account's bare JID only in letter case, which still counts as the server.
    h.wire->push("<iq type='result' id='" + id + "' from='Alice@LocalHost'><pref xmlns='urn:xmpp:archive'>"
                 "<default save='body'/></pref></iq>");
    ASSERT_TRUE(waitUntil([&] { return archiving->preferences() != nullptr; }));
    ASSERT_TRUE(archiving->preferences()->child("default"));
    EXPECT_EQ(archiving->preferences()->child("default")->attributeValue("save"), "body");

    h.wire->push("<message type='chat' id='in1' from='bob@localhost/x'><body>hi</body></message>"
                 "<message type='headline' id='in2' from='localhost'><body>news</body></message>");
    auto out = base::XmlElement::create("message");
    out->setAttribute("type", "chat").setAttribute("id", "out1").setAttribute("to", "bob@localhost");
    out->addChild("body")->setText("hello");
    h.stream->sendElement(out);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(storage.mutex);
        return storage.archived.size() >= 2;
    }));
    // After two entries arrive, draining the module queue makes sure a wrongly archived headline
    // would already be in the list before the comparison.
    queue->sync([] {});
    std::lock_guard<std::mutex> lock(storage.mutex);
    // Incoming and outgoing messages may be archived in either order, so the list is sorted before
    // the comparison.
    std::sort(storage.archived.begin(), storage.archived.end());
    EXPECT_EQ(storage.archived, (std::vector<std::pair<std::string, bool>>{{"in1", false}, {"out1", true}}));
    archiving->deactivate();
}

}  // namespace
