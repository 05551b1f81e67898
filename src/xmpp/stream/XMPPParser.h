#pragma once
#include "base/XmlElement.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The XML framing of one stream: a libxml2 push parser fed with the bytes
// read, handing out the stream header, every top-level element (stanza) and
// the end of the stream. Refuses DOCTYPE, entities and processing
// instructions, and caps nesting and the size of what one element may make
// it hold. reset() starts a fresh parser for a restarted stream; it may be
// called from inside a handler, in which case the rest of the chunk being
// fed is dropped.
class XMPPParser {
public:
    struct Limits {
        size_t maxDepth;
        size_t maxElementBytes;
    };
    // Why the input was refused, as a stream error condition.
    enum class Refusal { None, NotWellFormed, RestrictedXml, PolicyViolation };

    XMPPParser();
    explicit XMPPParser(Limits limits);
    ~XMPPParser();
    XMPPParser(const XMPPParser&) = delete;
    XMPPParser& operator=(const XMPPParser&) = delete;

    void setStreamOpenHandler(std::function<void(const base::XmlElementPtr&)> h);
    void setElementHandler(std::function<void(const base::XmlElementPtr&)> h);
    void setStreamCloseHandler(std::function<void()> h);

    // False once the input was refused (see error() and refusal()).
    bool feed(std::string_view data);
    void reset();
    // Stops parsing; nothing more is handed out until reset().
    void stop();

    bool failed() const { return refusal_ != Refusal::None; }
    const std::string& error() const { return error_; }
    Refusal refusal() const { return refusal_; }
    // The stream error condition element name for refusal().
    std::string refusalCondition() const;

private:
    struct Context;
    void makeContext();
    void fail(Refusal refusal, const std::string& reason);

    Limits limits_;
    std::unique_ptr<Context> context_;
    std::function<void(const base::XmlElementPtr&)> onOpen_;
    std::function<void(const base::XmlElementPtr&)> onElement_;
    std::function<void()> onClose_;
    bool feeding_ = false;
    bool resetPending_ = false;
    bool stopped_ = false;
    size_t elementBytes_ = 0;
    Refusal refusal_ = Refusal::None;
    std::string error_;
};
