/*
 * Builds, edits, parses and writes the XmlElement tree. Each element owns its children through
 * shared pointers and points back to its parent through a raw parent_ pointer, which addChild,
 * removeChild, removeChildren and copy keep in step. parse feeds the input to a libxml2 push
 * parser in chunks, and an XmlTreeBuilder receives the SAX callbacks and assembles the tree.
 * Writing walks the tree with a stack of prefix-to-URI bindings and declares a namespace only
 * where the bindings in scope do not already give it. Text and attribute values pass through
 * sanitize and escape on the way out.
 */
#include "base/XmlElement.h"

#include "base/XmlTreeBuilder.h"

#include <libxml/parser.h>

#include <algorithm>

namespace base {

namespace {

// Bytes handed to libxml2 per xmlParseChunk call.
constexpr size_t kParseChunk = 1 << 20;

// Searches from the back so the innermost binding wins: with scope {("", "a"), ("", "b")} the
// default prefix resolves to "b".
const std::string* lookupNs(const std::vector<std::pair<std::string, std::string>>& scope,
                            const std::string& prefix) {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
        if (it->first == prefix) return &it->second;
    }
    return nullptr;
}

// True when writing no declaration still leaves prefix bound to uri. An unbound prefix qualifies
// only when it is the default prefix and the URI is empty, so an unprefixed element with no
// namespace at the top of a tree needs no xmlns="".
bool boundTo(const std::vector<std::pair<std::string, std::string>>& scope,
             const std::string& prefix, const std::string& uri) {
    const std::string* bound = lookupNs(scope, prefix);
    if (bound) return *bound == uri;
    // Nothing declared: the default namespace is "none".
    return prefix.empty() && uri.empty();
}

// Writes xmlns="uri" for the empty prefix and xmlns:prefix="uri" otherwise, with the URI escaped
// as an attribute value.
void appendDeclaration(std::string& out, const std::string& prefix, const std::string& uri) {
    out += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
    out += XmlElement::escape(uri, true);
    out += '"';
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    // The lead byte gives the sequence length and its payload bits; min is the smallest code point
    // that length may carry, which is used below to refuse overlong forms.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid instead of being read past the
    // end.
    if (i + len > s.size()) return 0;
    // Each continuation byte must be 10xxxxxx and adds six bits: C3 A9 gives 0x03, then (0x03 <<
    // 6) | 0x29 = 0xE9.
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF) return 0;  // overlong or out of range
    return len;
}

bool allowedInXml(char32_t cp) {
    // Below U+0020 only tab, line feed and carriage return pass. Surrogate code points, which
    // decodeUtf8 lets through, and U+FFFE and U+FFFF are refused.
    if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return true;
}

// An empty string counts as white space.
bool isXmlSpace(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

XmlElement::XmlElement(std::string name, std::string xmlns)
    : name_(std::move(name)), xmlns_(std::move(xmlns)) {}

// Lets std::allocate_shared reach the private constructor, so an element and
// its shared count take one allocation.
template <typename T>
struct XmlElementAllocator {
    using value_type = T;
    XmlElementAllocator() = default;
    // The converting constructor is needed because allocate_shared rebinds the allocator to its
    // own control-block type.
    template <typename U>
    XmlElementAllocator(const XmlElementAllocator<U>&) {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    void destroy(U* p) {
        p->~U();
    }
    // The allocator holds no state, so any two instances compare equal and may free each other's
    // memory.
    template <typename U>
    bool operator==(const XmlElementAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const XmlElementAllocator<U>&) const {
        return false;
    }
};

XmlElementPtr XmlElement::make(std::string name, std::string xmlns) {
    return std::allocate_shared<XmlElement>(XmlElementAllocator<XmlElement>(), std::move(name),
                                            std::move(xmlns));
}

// Copies the arguments into make, which takes its strings by value.
XmlElementPtr XmlElement::create(const std::string& name, const std::string& xmlns) {
    return make(name, xmlns);
}

XmlElementPtr XmlElement::parse(std::string_view xml, std::string* error) {
    // An empty input is refused before any parser is created.
    if (xml.empty()) {
        if (error) *error = "empty document";
        return nullptr;
    }
    // Default limits and emit depth 0 treat the whole document as one tree. Nothing is registered
    // for the builder's callbacks here, so the result is collected from builder.root() at the end.
    XmlTreeBuilder builder(XmlTreeBuilder::Limits{}, 0);
    xmlSAXHandler handler;
    XmlTreeBuilder::initHandler(handler);
    // The builder becomes the parser's user data, which is the ctx that each SAX trampoline casts
    // back to a builder.
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&handler, &builder, nullptr, 0, nullptr);
    if (!ctxt) {
        if (error) *error = "cannot create XML parser";
        return nullptr;
    }
    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay
    // unexpanded, no DTD is read and libxml2 keeps its own size limits.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    // Lets the builder stop this parser from inside a callback when it fails.
    builder.attachParser(ctxt);

    size_t pos = 0;
    do {
        // Each pass hands over at most one chunk and marks only the final one as the end of input:
        // 2.5 MiB goes as 1 MiB, 1 MiB, then 0.5 MiB with terminate set. Because n is at most 1
        // MiB, the int cast cannot overflow. The loop ends early once the builder has failed.
        const size_t n = std::min(kParseChunk, xml.size() - pos);
        const bool last = pos + n == xml.size();
        xmlParseChunk(ctxt, xml.data() + pos, static_cast<int>(n), last ? 1 : 0);
        pos += n;
    } while (pos < xml.size() && !builder.failed());

    // Read before the context is freed, as a check alongside the builder's own error.
    const bool wellFormed = ctxt->wellFormed != 0;
    // Detached before freeing so the builder keeps no pointer to a freed context.
    builder.attachParser(nullptr);
    xmlFreeParserCtxt(ctxt);

    // The builder's reason takes precedence, then input that is not well-formed, then a document
    // that produced no element.
    std::string reason;
    if (builder.failed()) {
        reason = builder.error();
    } else if (!wellFormed) {
        reason = "not well-formed";
    } else if (!builder.root()) {
        reason = "no root element";
    }
    if (!reason.empty()) {
        if (error) *error = reason;
        return nullptr;
    }
    // On success *error is cleared, so one string can be reused across calls.
    if (error) error->clear();
    return builder.root();
}

// Linear search that returns the first attribute whose name matches exactly, prefix included.
std::optional<std::string> XmlElement::attribute(const std::string& name) const {
    for (const auto& [key, value] : attributes_) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::string XmlElement::attributeValue(const std::string& name) const {
    return attribute(name).value_or(std::string());
}

bool XmlElement::hasAttribute(const std::string& name) const {
    return attribute(name).has_value();
}

// Replaces the first match in place, which keeps attribute order; a new name is appended at the
// end.
XmlElement& XmlElement::setAttribute(const std::string& name, const std::string& value) {
    for (auto& attr : attributes_) {
        if (attr.first == name) {
            attr.second = value;
            return *this;
        }
    }
    attributes_.emplace_back(name, value);
    return *this;
}

// Removes every attribute with that name, not just the first.
void XmlElement::removeAttribute(const std::string& name) {
    attributes_.erase(std::remove_if(attributes_.begin(), attributes_.end(),
                                     [&](const auto& attr) { return attr.first == name; }),
                      attributes_.end());
}

XmlElement& XmlElement::setText(const std::string& text) {
    text_ = text;
    return *this;
}

// Each element contributes its own text before its children's, matching the single text run kept
// ahead of the children.
std::string XmlElement::stringValue() const {
    std::string out = text_;
    for (const auto& c : children_) out += c->stringValue();
    return out;
}

// Fills in an empty namespace and recurses. It stops at an element that already has a namespace,
// so that element's subtree keeps its own namespaces, and it does nothing for an empty uri.
void XmlElement::adoptNamespace(const std::string& uri) {
    if (!xmlns_.empty() || uri.empty()) return;
    xmlns_ = uri;
    for (const auto& c : children_) c->adoptNamespace(uri);
}

// Walks from this element up through parent_. If the child is met on the way, appending it would
// make it its own ancestor, so nullptr is returned and nothing changes. With a as b's parent,
// a->addChild(b) is accepted but b->addChild(a) is refused.
XmlElementPtr XmlElement::addChild(XmlElementPtr child) {
    if (!child) return nullptr;
    // Refuse a cycle: the child may not be this element or one of its ancestors.
    for (const XmlElement* p = this; p; p = p->parent_) {
        if (p == child.get()) return nullptr;
    }
    // Detaching first keeps one parent per element; a child that is already under this element is
    // moved to the end of children_.
    if (child->parent_) child->parent_->removeChild(child);
    child->adoptNamespace(xmlns_);
    child->parent_ = this;
    children_.push_back(child);
    return child;
}

// This overload creates a fresh element, so it needs no cycle check or detaching. It takes the
// parent's namespace directly when xmlns is empty and does not call adoptNamespace.
XmlElementPtr XmlElement::addChild(const std::string& name, const std::string& xmlns) {
    auto child = create(name, xmlns.empty() ? xmlns_ : xmlns);
    child->parent_ = this;
    children_.push_back(child);
    return child;
}

// Matches by pointer identity; a pointer that is not a child is ignored.
void XmlElement::removeChild(const XmlElementPtr& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void XmlElement::removeChildren(const std::string& name) {
    // stable_partition keeps the remaining children in order and moves the removed ones to the
    // tail, where parent_ is cleared before they are erased.
    auto keep = std::stable_partition(children_.begin(), children_.end(),
                                      [&](const XmlElementPtr& c) { return c->name_ != name; });
    for (auto it = keep; it != children_.end(); ++it) (*it)->parent_ = nullptr;
    children_.erase(keep, children_.end());
}

// An empty xmlns matches children in any namespace.
XmlElementPtr XmlElement::child(const std::string& name, const std::string& xmlns) const {
    for (const auto& c : children_) {
        if (c->name_ == name && (xmlns.empty() || c->xmlns_ == xmlns)) return c;
    }
    return nullptr;
}

std::vector<XmlElementPtr> XmlElement::childrenNamed(const std::string& name,
                                                     const std::string& xmlns) const {
    std::vector<XmlElementPtr> out;
    for (const auto& c : children_) {
        if (c->name_ == name && (xmlns.empty() || c->xmlns_ == xmlns)) out.push_back(c);
    }
    return out;
}

// Compares exactly, so an empty xmlns finds the first child that has no namespace.
XmlElementPtr XmlElement::childWithNamespace(const std::string& xmlns) const {
    for (const auto& c : children_) {
        if (c->xmlns_ == xmlns) return c;
    }
    return nullptr;
}

// Matches a child in any namespace and returns only that child's own text, not its descendants'.
std::string XmlElement::childText(const std::string& name) const {
    auto c = child(name);
    return c ? c->text_ : std::string();
}

// Deep copy: each child is copied recursively and pointed at its new parent, while the returned
// root has no parent.
XmlElementPtr XmlElement::copy() const {
    auto out = create(name_, xmlns_);
    out->prefix_ = prefix_;
    out->attributes_ = attributes_;
    out->text_ = text_;
    out->extraNs_ = extraNs_;
    out->children_.reserve(children_.size());
    for (const auto& c : children_) {
        auto cc = c->copy();
        cc->parent_ = out.get();
        out->children_.push_back(std::move(cc));
    }
    return out;
}

std::string XmlElement::toString() const {
    std::string out;
    // An empty parent namespace leaves the scope empty, so the element declares its own namespace.
    write(out, std::string());
    return out;
}

std::string XmlElement::openTag() const {
    std::string out;
    writeStart(out, std::string());
    out += '>';
    return out;
}

// Seeds the scope with the parent's default namespace, so an element in that same namespace writes
// no xmlns.
void XmlElement::write(std::string& out, const std::string& parentNs) const {
    NsScope scope;
    if (!parentNs.empty()) scope.emplace_back(std::string(), parentNs);
    write(out, scope);
}

void XmlElement::writeStart(std::string& out, const std::string& parentNs) const {
    NsScope scope;
    if (!parentNs.empty()) scope.emplace_back(std::string(), parentNs);
    writeStart(out, scope);
}

void XmlElement::write(std::string& out, NsScope& scope) const {
    // Declarations made by writeStart are pushed onto scope for the children to see. The resize at
    // the end pops them again so that siblings do not inherit them.
    const size_t mark = scope.size();
    writeStart(out, scope);
    // Whitespace between child elements carries nothing.
    const bool hasText = !text_.empty() && !(!children_.empty() && isXmlSpace(text_));
    // An element with neither text nor children is self-closed.
    if (!hasText && children_.empty()) {
        out += "/>";
    } else {
        out += '>';
        if (hasText) out += escape(text_, false);
        for (const auto& c : children_) c->write(out, scope);
        out += "</";
        if (!prefix_.empty()) out += prefix_ + ':';
        out += name_;
        out += '>';
    }
    scope.resize(mark);
}

void XmlElement::writeStart(std::string& out, NsScope& scope) const {
    out += '<';
    if (!prefix_.empty()) out += prefix_ + ':';
    out += name_;

    NsScope declared;
    // Records a binding unless its prefix is reserved, is already declared on this tag, or is
    // already bound to the same URI in scope.
    auto declare = [&](const std::string& prefix, const std::string& uri) {
        if (prefix == "xml" || prefix == "xmlns") return;
        for (const auto& d : declared) {
            if (d.first == prefix) return;  // the first declaration of a prefix wins
        }
        if (boundTo(scope, prefix, uri)) return;
        declared.emplace_back(prefix, uri);
    };
    // The element's own namespace. An element without one inherits the
    // default namespace in scope.
    if (!prefix_.empty() || !xmlns_.empty()) declare(prefix_, xmlns_);
    // The extra declarations read from the source come next, then xmlns attributes set by hand, so
    // the element's own namespace claims its prefix first. With "" bound to "a:ns" in scope, an
    // unprefixed element in "a:ns" writes no declaration, while one in "b:ns" writes xmlns="b:ns".
    for (const auto& [prefix, uri] : extraNs_) declare(prefix, uri);
    // Declarations set by hand as attributes.
    for (const auto& [key, value] : attributes_) {
        if (key == "xmlns") {
            declare(std::string(), value);
        } else if (key.rfind("xmlns:", 0) == 0) {
            declare(key.substr(6), value);
        }
    }
    // Pushed into scope so that children find these bindings already in place.
    for (const auto& [prefix, uri] : declared) {
        appendDeclaration(out, prefix, uri);
        scope.emplace_back(prefix, uri);
    }
    for (const auto& [key, value] : attributes_) {
        // xmlns attributes were handled as declarations above, so they are not written a second
        // time.
        if (key == "xmlns" || key.rfind("xmlns:", 0) == 0) continue;
        out += ' ';
        out += key;
        out += "=\"";
        out += escape(value, true);
        out += '"';
    }
}

// Invalid UTF-8 is dropped one byte at a time, so "a", 0xFF, "b" becomes "ab". A valid sequence
// that encodes a forbidden character is dropped whole.
std::string XmlElement::sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            ++i;  // drop the stray byte and resynchronise on the next one
            continue;
        }
        if (allowedInXml(cp)) out.append(text.data() + i, len);
        i += len;
    }
    return out;
}

// Sanitises first, then escapes byte by byte. Multi-byte UTF-8 sequences pass through unchanged,
// since none of their bytes match these ASCII cases.
std::string XmlElement::escape(std::string_view text, bool attribute) {
    const std::string clean = sanitize(text);
    std::string out;
    out.reserve(clean.size() + clean.size() / 8);
    for (char c : clean) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        // In text '>' is escaped so that "]]>" cannot appear; in an attribute value it is legal as
        // it stands.
        case '>':
            if (attribute) out += c;
            else out += "&gt;";
            break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        // In attribute values, newline, carriage return and tab are written as character
        // references, because a reader normalises literal ones to spaces; in text they stay
        // literal.
        case '\n':
            if (attribute) out += "&#10;";
            else out += c;
            break;
        case '\r':
            if (attribute) out += "&#13;";
            else out += c;
            break;
        case '\t':
            if (attribute) out += "&#9;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace base
