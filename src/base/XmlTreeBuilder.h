#pragma once
#include "base/XmlElement.h"

#include <functional>
#include <string>
#include <vector>

struct _xmlSAXHandler;
struct _xmlParserCtxt;

namespace base {

// Builds XmlElements from libxml2 SAX2 events with caps on depth and total
// text size. Used by XmlElement::parse and by the XMPP stream's push parser.
// Refuses DOCTYPE / internal subsets, entity declarations, entity
// references and processing instructions: the first such event sets error().
// Any libxml2 error (not well-formed, unbound prefix, ...) fails it as well.
//
// Driving it with a push parser (as a stream does):
//
//     base::XmlTreeBuilder builder(limits, 1);         // 1: each stanza
//     builder.setOpenHandler(...);                     // stream header
//     builder.setElementHandler(...);                  // one call per stanza
//     builder.setCloseHandler(...);                    // </stream:stream>
//     xmlSAXHandler sax;
//     base::XmlTreeBuilder::initHandler(sax);
//     xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &builder, nullptr, 0, nullptr);
//     xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);        // never NOENT, DTDLOAD or HUGE
//     builder.attachParser(ctxt);
//     ... for every chunk read from the socket:
//     xmlParseChunk(ctxt, data, int(size), 0);
//     if (builder.failed()) { /* close the stream */ }
//     ...
//     builder.attachParser(nullptr);
//     xmlFreeParserCtxt(ctxt);
//
// libxml2 copies the handler, so `sax` may be a local. The user data passed
// to xmlCreatePushParserCtxt must be the builder. Handlers run inside
// xmlParseChunk on the calling thread. Each element handed to the element
// handler at emitDepth >= 1 has been detached from its parent, so the tree
// held for a long stream stays small; the text cap counts per emitted element.
// Character data of elements above emitDepth (white space between stanzas)
// is dropped.
class XmlTreeBuilder {
public:
    struct Limits {
        size_t maxDepth = 256;
        // Per element tree: text, names and attribute values together.
        size_t maxTextBytes = 16 * 1024 * 1024;
        size_t maxAttributes = 256;  // per element, namespace declarations included
    };
    // Called for every element that closes at `emitDepth` (for a stream:
    // depth 1, each stanza). For a plain document emitDepth is 0 (the root).
    using ElementHandler = std::function<void(XmlElementPtr)>;
    // Called when the element at depth 0 opens (a stream header).
    using OpenHandler = std::function<void(XmlElementPtr)>;

    XmlTreeBuilder(Limits limits, size_t emitDepth);

    void setElementHandler(ElementHandler h) { onElement_ = std::move(h); }
    void setOpenHandler(OpenHandler h) { onOpen_ = std::move(h); }
    // Called when the element at depth 0 closes.
    void setCloseHandler(std::function<void()> h) { onClose_ = std::move(h); }

    // A SAX2 handler whose callbacks feed this builder; pass `this` as the
    // parser's user data.
    static void initHandler(_xmlSAXHandler& handler);

    // The parser feeding this builder (optional). When set, fail() stops it at
    // once (xmlStopParser) instead of letting it run to the end of the chunk.
    // Reset to nullptr before freeing the parser.
    void attachParser(_xmlParserCtxt* parser) { parser_ = parser; }

    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    void fail(const std::string& reason);
    XmlElementPtr root() const { return root_; }

    // Called by the SAX callbacks.
    void startElement(const char* localname, const char* prefix, const char* uri,
                      int nbNamespaces, const char** namespaces, int nbAttributes,
                      const char** attributes);
    void endElement();
    void characters(const char* text, int len);

private:
    // Hands the text gathered for the innermost open element over to it.
    void flushText();

    Limits limits_;
    size_t emitDepth_;
    std::vector<XmlElementPtr> stack_;
    XmlElementPtr root_;
    size_t textBytes_ = 0;
    std::string error_;
    // Character data of the innermost open element not yet handed over: a
    // run that libxml2 delivers in pieces lands in its element in one go.
    std::string pendingText_;
    ElementHandler onElement_;
    OpenHandler onOpen_;
    std::function<void()> onClose_;
    _xmlParserCtxt* parser_ = nullptr;
};

}  // namespace base
