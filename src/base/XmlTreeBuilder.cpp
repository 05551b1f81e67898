/*
 * Assembles XmlElement trees from libxml2 SAX2 callbacks and refuses DTDs, declarations, entity
 * references and processing instructions. initHandler fills a handler with free functions that
 * cast the parser's user data back to the builder and forward to startElement, endElement,
 * characters or fail. Open elements sit on stack_, and text gathered in pendingText_ is flushed
 * into the top element when the next tag starts or ends. Elements that close at emitDepth_ are
 * detached and passed to onElement_, onOpen_ and onClose_ report the root's start and end, and
 * textBytes_ caps the bytes counted toward the current element. The first fail records a reason
 * and stops the attached parser, after which startElement, endElement and characters do nothing.
 */
#include "base/XmlTreeBuilder.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace base {

namespace {

// Capacity above which pendingText_ is released rather than cleared after a flush.
constexpr size_t kKeptTextCapacity = 64 * 1024;

XmlTreeBuilder* builderOf(void* ctx) {
    return static_cast<XmlTreeBuilder*>(ctx);
}

const char* str(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

std::string nameOf(const xmlChar* s) {
    return s ? std::string(str(s)) : std::string();
}

// libxml2 leaves "&#38;" in attribute values for every escaped '&' when it
// does not substitute entities; nothing else can carry '&' there (any other
// entity reference is refused), so this is the only sequence to undo.
std::string decodeAttributeValue(const char* begin, const char* end) {
    const std::string_view value(begin, static_cast<size_t>(end - begin));
    if (value.find('&') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Values with no '&' were copied as they stand above. Here "a&#38;b" becomes "a&b": a
        // match consumes five characters, four through i += 4 and one through the loop's ++i.
        if (value.compare(i, 5, "&#38;") == 0) {
            out += '&';
            i += 4;
        } else {
            out += value[i];
        }
    }
    return out;
}

// An empty string counts as white space.
bool isAllXmlSpace(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// libxml2 passes namespace declarations as prefix/URI pairs and attributes as five pointers each;
// the defaulted-attribute count is not used.
void onStartElementNs(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                      const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                      int nbAttributes, int /*nbDefaulted*/, const xmlChar** attributes) {
    builderOf(ctx)->startElement(str(localname), str(prefix), str(uri), nbNamespaces,
                                 reinterpret_cast<const char**>(namespaces), nbAttributes,
                                 reinterpret_cast<const char**>(attributes));
}

void onEndElementNs(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    builderOf(ctx)->endElement();
}

void onCharacters(void* ctx, const xmlChar* ch, int len) {
    builderOf(ctx)->characters(str(ch), len);
}

void onInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    builderOf(ctx)->fail("DOCTYPE not allowed");
}

void onExternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    builderOf(ctx)->fail("external subset not allowed");
}

void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    builderOf(ctx)->fail("entity declaration not allowed");
}

xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name) {
    // The five predefined entities never get here; libxml2 resolves them first.
    builderOf(ctx)->fail("entity reference not allowed: " + nameOf(name));
    return nullptr;
}

void onReference(void* ctx, const xmlChar* name) {
    builderOf(ctx)->fail("entity reference not allowed: " + nameOf(name));
}

void onProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar*) {
    builderOf(ctx)->fail("processing instruction not allowed: " + nameOf(target));
}

void onElementDecl(void* ctx, const xmlChar*, int, xmlElementContentPtr) {
    builderOf(ctx)->fail("element declaration not allowed");
}

void onAttributeDecl(void* ctx, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                     xmlEnumerationPtr tree) {
    if (tree) xmlFreeEnumeration(tree);  // handed over to the callback
    builderOf(ctx)->fail("attribute declaration not allowed");
}

void onNotationDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    builderOf(ctx)->fail("notation declaration not allowed");
}

void onUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*,
                          const xmlChar*) {
    builderOf(ctx)->fail("entity declaration not allowed");
}

void onStructuredError(void* ctx, xmlErrorPtr error) {
    if (!error || error->level == XML_ERR_WARNING || error->level == XML_ERR_NONE) return;
    std::string message = error->message ? error->message : "XML error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    builderOf(ctx)->fail("line " + std::to_string(error->line) + ": " + message);
}

// Fallback channel; libxml2 uses the structured one when the handler has
// XML_SAX2_MAGIC, so this only guards against a handler copied without it.
void onError(void* ctx, const char* msg, ...) {
    builderOf(ctx)->fail(msg ? msg : "XML error");
}

}  // namespace

XmlTreeBuilder::XmlTreeBuilder(Limits limits, size_t emitDepth)
    : limits_(limits), emitDepth_(emitDepth) {
    // libxml2's global set-up must run once before parsers are made on
    // several threads.
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { xmlInitParser(); });
}

void XmlTreeBuilder::initHandler(_xmlSAXHandler& handler) {
    // Zeroing leaves every callback not set below as null. XML_SAX2_MAGIC makes libxml2 use the
    // namespace-aware element callbacks and the structured error callback.
    std::memset(&handler, 0, sizeof(handler));
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStartElementNs;
    handler.endElementNs = onEndElementNs;
    handler.characters = onCharacters;
    // Ignorable white space and CDATA sections take the same path as ordinary text, so CDATA
    // content joins the element's text.
    handler.ignorableWhitespace = onCharacters;
    handler.cdataBlock = onCharacters;
    // Each DTD-related hook fails the parse, which is how a DOCTYPE, declarations and references
    // to entities other than the predefined ones are refused.
    handler.internalSubset = onInternalSubset;
    handler.externalSubset = onExternalSubset;
    handler.entityDecl = onEntityDecl;
    handler.getEntity = onGetEntity;
    handler.reference = onReference;
    handler.processingInstruction = onProcessingInstruction;
    handler.elementDecl = onElementDecl;
    handler.attributeDecl = onAttributeDecl;
    handler.notationDecl = onNotationDecl;
    handler.unparsedEntityDecl = onUnparsedEntityDecl;
    handler.error = onError;
    handler.fatalError = onError;
    handler.serror = onStructuredError;
}

// Called before each start tag, end tag and failure, so text that arrives over several character
// callbacks lands as one run on the element that was open. Text with no element open is discarded.
void XmlTreeBuilder::flushText() {
    if (pendingText_.empty()) return;
    if (!stack_.empty()) stack_.back()->text_.append(pendingText_);
    // A rare large text is not worth holding on to for the rest of a stream.
    if (pendingText_.capacity() > kKeptTextCapacity) {
        std::string().swap(pendingText_);
    } else {
        pendingText_.clear();
    }
}

// Only the first reason is kept, and an empty reason becomes "XML refused". Stopping the parser
// ends the current chunk, and parse's loop checks failed() before sending the next one.
void XmlTreeBuilder::fail(const std::string& reason) {
    flushText();
    if (error_.empty()) error_ = reason.empty() ? "XML refused" : reason;
    if (parser_) xmlStopParser(parser_);
}

void XmlTreeBuilder::startElement(const char* localname, const char* prefix, const char* uri,
                                  int nbNamespaces, const char** namespaces, int nbAttributes,
                                  const char** attributes) {
    if (failed()) return;
    // Text seen before this tag belongs to the parent, so it is flushed first.
    flushText();
    const size_t depth = stack_.size();
    if (depth >= limits_.maxDepth) {
        fail("elements nested too deep");
        return;
    }
    // A second element at depth 0 after the root is refused, so one document yields one tree.
    if (depth == 0 && root_) {
        fail("more than one root element");
        return;
    }
    // Namespace declarations count toward the attribute cap. Both counts are widened to size_t
    // before adding so the sum cannot overflow int, and a negative count is refused.
    if (nbAttributes < 0 || nbNamespaces < 0 ||
        static_cast<size_t>(nbAttributes) + static_cast<size_t>(nbNamespaces) >
            limits_.maxAttributes) {
        fail("too many attributes");
        return;
    }

    XmlElementPtr element =
        XmlElement::make(localname ? std::string(localname) : std::string(),
                         uri ? std::string(uri) : std::string());
    if (prefix) element->prefix_ = prefix;
    // bytes adds up the name, the declarations and the attributes, which are counted against
    // maxTextBytes together with the text.
    size_t bytes = element->name_.size();

    for (int i = 0; i < nbNamespaces; ++i) {
        const std::string_view nsPrefix = namespaces[2 * i] ? namespaces[2 * i] : "";
        const std::string_view nsUri = namespaces[2 * i + 1] ? namespaces[2 * i + 1] : "";
        bytes += nsPrefix.size() + nsUri.size();
        // The element's own binding is rebuilt from prefix_ and xmlns_.
        if (nsPrefix == element->prefix_) continue;
        element->extraNs_.emplace_back(std::string(nsPrefix), std::string(nsUri));
    }

    element->attributes_.reserve(static_cast<size_t>(nbAttributes));
    for (int i = 0; i < nbAttributes; ++i) {
        const char** a = attributes + 5 * i;  // localname, prefix, URI, value, end
        std::string name;
        // A prefixed attribute is stored under "prefix:local", which is the name attribute() must
        // be given to find it.
        if (a[1]) {
            const size_t prefixLen = std::strlen(a[1]);
            const size_t localLen = std::strlen(a[0]);
            name.reserve(prefixLen + 1 + localLen);
            name.append(a[1], prefixLen).append(1, ':').append(a[0], localLen);
        } else {
            name.assign(a[0]);
        }
        // The value is the span from a[3] to a[4], not a NUL-terminated string.
        std::string value = decodeAttributeValue(a[3], a[4]);
        bytes += name.size() + value.size();
        element->attributes_.emplace_back(std::move(name), std::move(value));
    }

    textBytes_ += bytes;
    if (textBytes_ > limits_.maxTextBytes) {
        fail("document too large");
        return;
    }

    // The first element becomes root_; every later one is linked under the element now on top of
    // the stack.
    if (depth == 0) {
        root_ = element;
    } else {
        element->parent_ = stack_.back().get();
        stack_.back()->children_.push_back(element);
    }
    // With emitDepth_ 1, the root at depth 0 resets the count after its own bytes, and each
    // element at depth 1 counts up from zero until endElement resets it. With emitDepth_ 0 the
    // count is never reset here.
    stack_.push_back(std::move(element));
    // Elements above emitDepth (a stream header) count against themselves
    // only; the cap then starts afresh for what they contain.
    if (depth < emitDepth_) textBytes_ = 0;
    // onOpen_ fires only for the root, once it is on the stack with its attributes set and before
    // any child arrives.
    if (depth == 0 && onOpen_) onOpen_(stack_.back());
}

void XmlTreeBuilder::endElement() {
    if (failed() || stack_.empty()) return;
    flushText();
    // After the pop, depth is the closed element's own depth.
    XmlElementPtr element = std::move(stack_.back());
    stack_.pop_back();
    const size_t depth = stack_.size();

    // Stanzas carry no mixed content: white space between children is layout.
    if (!element->children_.empty() && isAllXmlSpace(element->text_)) element->text_.clear();

    // An element closing at emitDepth_ is detached so that the long-lived root does not keep it.
    // It is usually the last child, so pop_back avoids a search. With emitDepth_ 0 the root itself
    // is emitted and has no parent to leave.
    if (depth == emitDepth_) {
        if (depth > 0) {
            auto& siblings = stack_.back()->children_;
            if (!siblings.empty() && siblings.back() == element) {
                siblings.pop_back();
            } else {
                stack_.back()->removeChild(element);
            }
            element->parent_ = nullptr;
        }
        // The size budget starts over for the next element at this depth.
        textBytes_ = 0;
        if (onElement_) onElement_(std::move(element));
    }
    // When the root closes, onClose_ runs after the root has been handed to onElement_, if that
    // applied.
    if (depth == 0 && onClose_) onClose_();
}

void XmlTreeBuilder::characters(const char* text, int len) {
    // Nothing is kept after a failure, outside any element, or for an empty run.
    if (failed() || stack_.empty() || len <= 0) return;
    // Text between the elements that get emitted (white space between
    // stanzas) is not kept: it would pile up on a long-lived root.
    if (stack_.size() - 1 < emitDepth_) return;
    // With emitDepth_ 1, text directly inside the root (stack size 1, and 0 < 1) was skipped
    // above, while text inside a deeper element (size 2, and 1 < 1 is false) is kept. The bytes
    // are counted before appending, so the run that crosses maxTextBytes fails the parse and is
    // never stored.
    textBytes_ += static_cast<size_t>(len);
    if (textBytes_ > limits_.maxTextBytes) {
        fail("text too large");
        return;
    }
    pendingText_.append(text, static_cast<size_t>(len));
}

}  // namespace base
