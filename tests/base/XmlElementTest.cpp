/*
 * Tests XmlElement, which parses text into a tree of elements with a local name, prefix,
 * namespace, attributes, text and children, and writes that tree back out. A table of documents
 * must be refused with no tree and a non-empty error: entity or DTD declarations, processing
 * instructions, excessive depth or text size, and malformed input. Plain documents must parse with
 * their references decoded. The write tests compare toString() exactly and often parse the output
 * again, to show writer and parser agree. Other tests cover sanitizing, editing, moving and
 * copying elements, and parsing from several threads at once.
 */
#include "base/XmlElement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using base::XmlElement;
using base::XmlElementPtr;

namespace {

struct HostileCase {
    const char* label;
    std::string xml;
};

// Builds n nested empty elements: depth 3 gives "<a><a><a></a></a></a>". The tests use 256 as
// accepted and 257 as refused, so the depth limit is 256.
std::string deepDocument(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
}

std::string secretFile() {
    // The process id in the name keeps concurrent test processes from sharing the file. The marker
    // text is what the parse test looks for in error messages.
    const auto path = std::filesystem::temp_directory_path() /
                      ("xml-secret-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << "TOP-SECRET-CONTENT";
    return path.string();
}

}  // namespace

TEST(XmlElementParse, RefusesHostileDocuments) {
    const std::string secret = secretFile();
    // Every case must be refused, including harmless-looking ones. Any DOCTYPE, even a bare one,
    // fails, as does any processing instruction other than the XML declaration. &nbsp; fails
    // because only the predefined and numeric references are accepted. The 17 MiB text fails while
    // the 1 MiB text below passes, so the size limit lies between them.
    const std::vector<HostileCase> cases = {
        {"billion laughs",
         "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>"
         "<!ENTITY lol2 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
         "<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>"
         "<!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>]>"
         "<lolz>&lol4;</lolz>"},
        {"internal entity", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>"},
        {"external entity to a file", "<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + secret +
                                          "'>]><r>&x;</r>"},
        {"external entity by plain path", "<!DOCTYPE r [<!ENTITY x SYSTEM '" + secret +
                                              "'>]><r>&x;</r>"},
        {"external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + secret +
                                          "'> %p;]><r/>"},
        {"external DTD", "<!DOCTYPE r SYSTEM 'http://127.0.0.1:1/evil.dtd'><r/>"},
        {"bare DOCTYPE", "<!DOCTYPE r><r/>"},
        {"processing instruction inside", "<r><?evil data?></r>"},
        {"processing instruction before root", "<?xml-stylesheet href='x'?><r/>"},
        {"undeclared entity", "<r>&nbsp;</r>"},
        {"undeclared entity in attribute", "<r a='&nbsp;'/>"},
        {"depth 10000", deepDocument(10000)},
        {"depth just past the cap", deepDocument(257)},
        {"oversized text", "<r>" + std::string(17 * 1024 * 1024, 'x') + "</r>"},
        {"not well-formed", "<r><a></r>"},
        {"two roots", "<r/><s/>"},
        {"unbound prefix", "<p:r/>"},
        {"empty input", ""},
        {"text only", "hello"},
    };
    for (const auto& c : cases) {
        std::string error;
        XmlElementPtr root = XmlElement::parse(c.xml, &error);
        EXPECT_EQ(root, nullptr) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        // The error must not contain the marker file's contents, so a refused external entity did
        // not leak file data into the message.
        EXPECT_EQ(error.find("TOP-SECRET"), std::string::npos) << c.label;
    }
    std::filesystem::remove(secret);
}

TEST(XmlElementParse, AcceptsPlainDocumentsAndDecodesReferences) {
    // The error starts out non-empty, to show that a successful parse clears it.
    std::string error = "stale";
    auto root = XmlElement::parse(
        "<?xml version='1.0' encoding='UTF-8'?>\n<!-- note -->"
        "<r a='1 &amp; 2 &lt; 3 &#38; &#x26; &quot;q&quot; &apos;'>"
        "x &amp; y &lt; z &gt; &#65;&#x20AC;<![CDATA[<raw & data>]]></r>",
        &error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(root->name(), "r");
    // The attribute decodes &amp;, the decimal and hex forms of the same character, &lt;, &quot;
    // and &apos;. The XML declaration and the comment before the root are accepted.
    EXPECT_EQ(root->attributeValue("a"), "1 & 2 < 3 & & \"q\" '");
    // CDATA contents are taken literally, so the & and < inside it stay unescaped in the text.
    EXPECT_EQ(root->text(), "x & y < z > A\xE2\x82\xAC<raw & data>");

    // Depth at the cap and large (but allowed) text still parse.
    EXPECT_NE(XmlElement::parse(deepDocument(256)), nullptr);
    auto big = XmlElement::parse("<r>" + std::string(1024 * 1024, 'y') + "</r>");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->text().size(), 1024u * 1024u);
}

TEST(XmlElementParse, ReadsNamespacesPrefixesAndAttributes) {
    auto root = XmlElement::parse(
        "<stream:features xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client'>"
        "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
        "<mechanism>PLAIN</mechanism><mechanism>DIGEST-MD5</mechanism></mechanisms>"
        "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
        "<x:ext xmlns:x='urn:x' x:flag='on' xml:lang='en'/>"
        "</stream:features>");
    ASSERT_NE(root, nullptr);
    // name() is the local part without the prefix, and xmlns() is the namespace bound to the
    // prefix, not the default namespace declared beside it.
    EXPECT_EQ(root->name(), "features");
    EXPECT_EQ(root->prefix(), "stream");
    EXPECT_EQ(root->xmlns(), "http://etherx.jabber.org/streams");
    // Namespace declarations are kept out of the attribute list.
    EXPECT_TRUE(root->attributes().empty()) << "namespace declarations are not attributes";

    auto mechanisms = root->child("mechanisms", "urn:ietf:params:xml:ns:xmpp-sasl");
    ASSERT_NE(mechanisms, nullptr);
    // child(name, namespace) must match both. The children do not inherit jabber:client here
    // because mechanisms declares its own default namespace.
    EXPECT_EQ(root->child("mechanisms", "jabber:client"), nullptr);
    ASSERT_EQ(mechanisms->childrenNamed("mechanism").size(), 2u);
    EXPECT_EQ(mechanisms->childrenNamed("mechanism")[1]->text(), "DIGEST-MD5");
    // An element with no declaration of its own reports the namespace it inherits from its parent.
    EXPECT_EQ(mechanisms->children()[0]->xmlns(), "urn:ietf:params:xml:ns:xmpp-sasl");
    EXPECT_EQ(mechanisms->childText("mechanism"), "PLAIN");
    EXPECT_EQ(mechanisms->parent(), root.get());

    EXPECT_EQ(root->childWithNamespace("urn:ietf:params:xml:ns:xmpp-bind")->name(), "bind");
    auto ext = root->child("ext", "urn:x");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->prefix(), "x");
    // Prefixed attributes are looked up by their full name as written, prefix included.
    EXPECT_EQ(ext->attributeValue("x:flag"), "on");
    EXPECT_EQ(ext->attributeValue("xml:lang"), "en");
}

TEST(XmlElementWrite, RoundTripsAStanzaWithNamespacesAndEscaping) {
    const std::string stanza =
        "<message xmlns=\"jabber:client\" to=\"bob@example.com\" type=\"chat\" id=\"a&amp;b\">"
        "<body msgType=\"1\" extendInfo=\"{&quot;k&quot;:&quot;&lt;v>&quot;}&#10;&#13;&#9;\">"
        "1 &lt; 2 &amp;&amp; 3 &gt; 2 \"quoted\" 'single'</body>"
        "<received xmlns=\"urn:xmpp:receipts\" id=\"r1\"/>"
        "<x:data xmlns:x=\"urn:x\" x:flag=\"on\"><x:item/></x:data>"
        "</message>";
    auto parsed = XmlElement::parse(stanza);
    ASSERT_NE(parsed, nullptr);
    // In attributes, numeric references for newline, return and tab decode to those characters.
    EXPECT_EQ(parsed->child("body")->attributeValue("extendInfo"), "{\"k\":\"<v>\"}\n\r\t");
    EXPECT_EQ(parsed->childText("body"), "1 < 2 && 3 > 2 \"quoted\" 'single'");
    // The writer uses double quotes and escapes & < and " in attributes, keeping > as is. In text
    // it escapes & < and > but leaves both quote kinds alone. Attribute order is also preserved,
    // so the output matches the input byte for byte.
    EXPECT_EQ(parsed->toString(), stanza);

    // Parsing the written output again and writing it once more gives the same text, so the round
    // trip is stable.
    auto again = XmlElement::parse(parsed->toString());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->toString(), stanza);
}

TEST(XmlElementWrite, DeclaresNamespacesOnlyWhereTheyChange) {
    auto iq = XmlElement::create("iq", "jabber:client");
    // setAttribute returns the element, so calls can be chained.
    iq->setAttribute("type", "get").setAttribute("id", "q1");
    auto query = iq->addChild("query", "jabber:iq:roster");
    query->addChild("item")->setAttribute("jid", "a@b");
    auto plain = XmlElement::create("group");  // no namespace: inherits
    query->child("item")->addChild(plain);
    // An element created without a namespace takes the namespace of the place it is attached to.
    EXPECT_EQ(plain->xmlns(), "jabber:iq:roster");
    // xmlns is written only on iq and on query, where the namespace changes. item and group
    // inherit theirs, so they write none.
    EXPECT_EQ(iq->toString(),
              "<iq xmlns=\"jabber:client\" type=\"get\" id=\"q1\">"
              "<query xmlns=\"jabber:iq:roster\"><item jid=\"a@b\"><group/></item></query></iq>");

    // A child written on its own declares its namespace itself.
    EXPECT_EQ(query->child("item")->toString(),
              "<item xmlns=\"jabber:iq:roster\" jid=\"a@b\"><group/></item>");

    // An element made without a namespace writes none.
    EXPECT_EQ(XmlElement::create("presence")->toString(), "<presence/>");
}

TEST(XmlElementWrite, PrefixedElementKeepsItsPrefixAndDeclaresIt) {
    auto header = XmlElement::create("stream", "http://etherx.jabber.org/streams");
    header->setPrefix("stream");
    header->setAttribute("xmlns", "jabber:client");
    header->setAttribute("to", "example.com");
    header->setAttribute("version", "1.0");
    // With a prefix, the tag is written as prefix:name with an xmlns:prefix declaration first. The
    // explicit "xmlns" attribute follows as an ordinary attribute. openTag writes only the start
    // tag: no children, no end tag, and not the self-closing form.
    EXPECT_EQ(header->openTag(),
              "<stream:stream xmlns:stream=\"http://etherx.jabber.org/streams\" "
              "xmlns=\"jabber:client\" to=\"example.com\" version=\"1.0\">");

    // Parsed stream features keep the prefix; nested prefixed elements do not
    // repeat a declaration already in scope.
    const std::string features =
        "<stream:features xmlns:stream=\"http://etherx.jabber.org/streams\">"
        "<stream:inner/>"
        "<compression xmlns=\"http://jabber.org/features/compress\"><method>zlib</method>"
        "</compression></stream:features>";
    auto parsed = XmlElement::parse(features);
    ASSERT_NE(parsed, nullptr);
    // The nested stream:inner element is written without redeclaring the prefix, because its
    // parent's declaration is still in scope.
    EXPECT_EQ(parsed->toString(), features);
    EXPECT_EQ(parsed->openTag(),
              "<stream:features xmlns:stream=\"http://etherx.jabber.org/streams\">");

    // The default namespace declared on a prefixed root is kept for writing.
    auto withDefault = XmlElement::parse(
        "<stream:stream xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client'>"
        "<message/></stream:stream>");
    ASSERT_NE(withDefault, nullptr);
    EXPECT_EQ(withDefault->children()[0]->xmlns(), "jabber:client");
    EXPECT_EQ(withDefault->toString(),
              "<stream:stream xmlns:stream=\"http://etherx.jabber.org/streams\" "
              "xmlns=\"jabber:client\"><message/></stream:stream>");
}

TEST(XmlElementWrite, EscapesTextAndAttributes) {
    // Text mode escapes only &, < and >. Attribute mode escapes &, < and ", writes newline, return
    // and tab as numeric references, and leaves > and the apostrophe alone, since attributes are
    // written in double quotes.
    EXPECT_EQ(XmlElement::escape("a&b<c>d\"e'f\n\t", false), "a&amp;b&lt;c&gt;d\"e'f\n\t");
    EXPECT_EQ(XmlElement::escape("a&b<c>d\"e'f\n\r\t", true),
              "a&amp;b&lt;c>d&quot;e'f&#10;&#13;&#9;");

    auto e = XmlElement::create("e");
    e->setAttribute("v", "line1\nline2\tend\r");
    // Round-tripping keeps the whitespace because it is written as references; a conforming parser
    // would turn literal newlines and tabs inside attribute values into spaces.
    auto back = XmlElement::parse(e->toString());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->attributeValue("v"), "line1\nline2\tend\r");
}

TEST(XmlElementWrite, DropsForbiddenCharactersAndInvalidUtf8) {
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    // sanitize drops characters XML 1.0 does not allow and byte sequences that are not valid
    // UTF-8, keeping tab, newline and return. The labels name what each input holds, and the last
    // rows show that valid multibyte text passes through unchanged.
    const std::vector<Case> cases = {
        {"C0 controls", std::string("a\x01\x08\x0B\x0C\x1F", 6) + std::string(1, '\0') + "b",
         "ab"},
        {"tab, newline and return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
        {"encoded surrogate", "x\xED\xA0\x80y", "xy"},
        {"overlong slash", "x\xC0\xAFy", "xy"},
        {"past U+10FFFF", "x\xF4\x90\x80\x80y", "xy"},
        {"truncated sequence", "x\xE2\x82", "x"},
        {"lone continuation byte", "x\x80y", "xy"},
        {"lead byte then ASCII", "x\xE2y", "xy"},
        {"valid multibyte kept", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9 \x7F",
         "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9 \x7F"},
        {"U+FFFD kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlElement::sanitize(c.in), c.out) << c.label;

        // What the writer produces always parses back to the cleaned text.
        auto e = XmlElement::create("t");
        // Setting the raw input as both text and attribute checks that the writer cleans it too;
        // otherwise parse would refuse the output.
        e->setText(c.in);
        e->setAttribute("a", c.in);
        auto back = XmlElement::parse(e->toString());
        ASSERT_NE(back, nullptr) << c.label << ": " << e->toString();
        std::string expected = c.out;
        // Parsers turn a bare \r in text into \n.
        for (auto& ch : expected) {
            if (ch == '\r') ch = '\n';
        }
        EXPECT_EQ(back->text(), expected) << c.label;
        // The attribute keeps its return unchanged because the writer emits it as a numeric
        // reference.
        EXPECT_EQ(back->attributeValue("a"), c.out) << c.label;
    }
}

TEST(XmlElementTree, EditsAttributesAndChildren) {
    auto e = XmlElement::create("e");
    // Setting "a" a second time replaces the value in place, so the list still has two entries and
    // "a" keeps the first position.
    e->setAttribute("a", "1").setAttribute("b", "2").setAttribute("a", "3");
    ASSERT_EQ(e->attributes().size(), 2u);
    EXPECT_EQ(e->attributes()[0], (std::pair<std::string, std::string>("a", "3")));
    EXPECT_EQ(e->attribute("missing"), std::nullopt);
    EXPECT_EQ(e->attributeValue("missing"), "");
    e->removeAttribute("a");
    EXPECT_FALSE(e->hasAttribute("a"));
    EXPECT_TRUE(e->hasAttribute("b"));

    auto x1 = e->addChild("x");
    auto y = e->addChild("y", "urn:y");
    auto x2 = e->addChild("x");
    x2->setText("second");
    y->setText("why");
    // child returns the first element with that name, so it returns x1 even though x2 has the same
    // name.
    EXPECT_EQ(e->child("x"), x1);
    EXPECT_EQ(e->childrenNamed("x").size(), 2u);
    EXPECT_EQ(e->childWithNamespace("urn:y"), y);
    // stringValue joins the text of the children in document order: x1 has none, then y gives
    // "why" and x2 gives "second".
    EXPECT_EQ(e->stringValue(), "whysecond");

    e->removeChildren("x");
    EXPECT_EQ(e->children().size(), 1u);
    // Removed children are detached: their parent becomes null, so they can be reused elsewhere.
    EXPECT_EQ(x1->parent(), nullptr);
    EXPECT_EQ(x2->parent(), nullptr);
    e->removeChild(y);
    EXPECT_TRUE(e->children().empty());
    EXPECT_EQ(y->parent(), nullptr);
    EXPECT_EQ(e->childText("y"), "");
}

TEST(XmlElementTree, AddChildMovesAndRefusesCycles) {
    auto a = XmlElement::create("a");
    auto b = XmlElement::create("b");
    auto c = a->addChild("c");
    // Adding an element that already has a parent moves it: it leaves a's children and now points
    // to b.
    b->addChild(c);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(c->parent(), b.get());

    // Adding an ancestor, or the element itself, would create a cycle. Both calls return nullptr
    // and leave the tree unchanged.
    EXPECT_EQ(c->addChild(b), nullptr);
    EXPECT_EQ(c->addChild(c), nullptr);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(c->children().empty());
}

TEST(XmlElementTree, CopyIsDeepAndDetached) {
    auto original = XmlElement::parse("<m xmlns='jabber:client' id='1'><body>hi</body></m>");
    ASSERT_NE(original, nullptr);
    auto dup = original->child("body")->copy();
    EXPECT_EQ(dup->parent(), nullptr);
    // The copy is detached but keeps the namespace it had inherited from its old parent.
    EXPECT_EQ(dup->xmlns(), "jabber:client");

    // The copy is deep: changes to its attributes and children do not reach the original, and the
    // copied child's parent is the copy, not the original.
    auto whole = original->copy();
    whole->setAttribute("id", "2");
    whole->child("body")->setText("changed");
    EXPECT_EQ(original->attributeValue("id"), "1");
    EXPECT_EQ(original->childText("body"), "hi");
    EXPECT_EQ(whole->child("body")->parent(), whole.get());
}

TEST(XmlElementParse, ParsesOnSeveralThreadsAtOnce) {
    const std::string stanza =
        "<message xmlns='jabber:client' id='t'><body>x &amp; y</body></message>";
    std::vector<std::thread> threads;
    // Each thread increments only its own slot, so the counts need no lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                auto e = XmlElement::parse(stanza);
                if (e && e->childText("body") == "x & y") ++good[t];
                // A refused document parsed between the good ones checks that rejecting input on
                // one thread does not disturb parses running on the others.
                XmlElement::parse("<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>");
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 300) << t;
}
