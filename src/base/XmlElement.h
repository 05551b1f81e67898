#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

class XmlElement;
using XmlElementPtr = std::shared_ptr<XmlElement>;

// An XML element: name, namespace, ordered attributes, text and child
// elements. Text is kept as one run before the children (stanzas carry no
// mixed content). Stanzas are built and read in it.
class XmlElement : public std::enable_shared_from_this<XmlElement> {
public:
    static XmlElementPtr create(const std::string& name, const std::string& xmlns = {});
    // Parses a document or a single-root fragment. Never loads a DTD, an
    // external entity or the network, refuses a DOCTYPE, entity declarations
    // and processing instructions, caps depth and size. nullptr on failure,
    // with the reason in *error.
    static XmlElementPtr parse(std::string_view xml, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // The namespace URI ("" when none).
    const std::string& xmlns() const { return xmlns_; }
    void setXmlns(const std::string& uri) { xmlns_ = uri; }
    // The prefix the element was written with, kept for writing
    // (e.g. "stream" for stream:features).
    const std::string& prefix() const { return prefix_; }
    void setPrefix(const std::string& prefix) { prefix_ = prefix; }

    // Attributes, in order. Namespace declarations are not attributes.
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }
    std::optional<std::string> attribute(const std::string& name) const;
    std::string attributeValue(const std::string& name) const;  // "" when absent
    bool hasAttribute(const std::string& name) const;
    // Sets in place when present, else appends.
    XmlElement& setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);

    const std::string& text() const { return text_; }
    XmlElement& setText(const std::string& text);
    // Text of this element and all descendants, in document order.
    std::string stringValue() const;

    const std::vector<XmlElementPtr>& children() const { return children_; }
    // Appends `child` (moved from its former parent). A child without a
    // namespace, and its descendants without one, take the parent's.
    XmlElementPtr addChild(XmlElementPtr child);
    // Creates, appends and returns a child; its namespace is the parent's when
    // xmlns is empty.
    XmlElementPtr addChild(const std::string& name, const std::string& xmlns = {});
    void removeChild(const XmlElementPtr& child);
    void removeChildren(const std::string& name);
    XmlElement* parent() const { return parent_; }

    // First / every child with that name (and namespace when given).
    XmlElementPtr child(const std::string& name, const std::string& xmlns = {}) const;
    std::vector<XmlElementPtr> childrenNamed(const std::string& name,
                                             const std::string& xmlns = {}) const;
    // First child in that namespace, any name.
    XmlElementPtr childWithNamespace(const std::string& xmlns) const;
    // Text of the first child of that name ("" when none).
    std::string childText(const std::string& name) const;

    XmlElementPtr copy() const;

    // Serialises the element with its children. Text and attribute values are
    // escaped; characters XML 1.0 forbids and invalid UTF-8 are dropped. A
    // namespace is declared where it differs from the parent's.
    std::string toString() const;
    // The start tag alone, unclosed (for a stream header).
    std::string openTag() const;

    // Drops what XML 1.0 cannot carry: invalid UTF-8 and forbidden characters.
    static std::string sanitize(std::string_view text);
    static std::string escape(std::string_view text, bool attribute);

private:
    friend class XmlTreeBuilder;
    template <typename T>
    friend struct XmlElementAllocator;
    // Prefix -> URI bindings in scope while writing; "" is the default namespace.
    using NsScope = std::vector<std::pair<std::string, std::string>>;

    XmlElement(std::string name, std::string xmlns);
    // One allocation for the element and its shared count.
    static XmlElementPtr make(std::string name, std::string xmlns);
    void write(std::string& out, const std::string& parentNs) const;
    void writeStart(std::string& out, const std::string& parentNs) const;
    void write(std::string& out, NsScope& scope) const;
    // Writes "<name attrs" and appends the declarations it made to `scope`.
    void writeStart(std::string& out, NsScope& scope) const;
    void adoptNamespace(const std::string& uri);

    std::string name_;
    std::string xmlns_;
    std::string prefix_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string text_;
    std::vector<XmlElementPtr> children_;
    XmlElement* parent_ = nullptr;
    // Namespace declarations read from the source beyond the element's own
    // (e.g. the default namespace on stream:stream, or a prefix that only
    // attributes use), written again where not already in scope.
    std::vector<std::pair<std::string, std::string>> extraNs_;
};

}  // namespace base
