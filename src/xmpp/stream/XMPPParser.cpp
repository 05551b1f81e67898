/*
 * Wraps a libxml2 push parser for one XMPP stream. feed passes bytes in slices; SAX events build
 * trees in an XmlTreeBuilder, which reports the stream header, each top-level element and the
 * close to the handlers set here. The first failure is kept as a refusal with a reason, and
 * refusalCondition maps it to a stream-error condition name. reset swaps in a fresh context,
 * deferring the swap while feed is inside libxml2.
 */
#include "xmpp/stream/XMPPParser.h"

#include "xmpp/stream/XMPPConstants.h"

#include "base/XmlTreeBuilder.h"

#include <libxml/parser.h>

#include <algorithm>

namespace {

// Input is handed to libxml2 in slices of this size, so a refusal stops the
// work early and the per-element byte count stays close.
constexpr size_t kSlice = 64 * 1024;

// Maps builder error text to a refusal by keyword, checking restricted words first: "entity ..."
// gives RestrictedXml, "too deep" gives PolicyViolation, and anything else NotWellFormed.
XMPPParser::Refusal classify(const std::string& reason) {
    for (const char* word : {"DOCTYPE", "entity", "declaration", "processing instruction",
                             "external subset"}) {
        if (reason.find(word) != std::string::npos) return XMPPParser::Refusal::RestrictedXml;
    }
    for (const char* word : {"too deep", "too large", "too many"}) {
        if (reason.find(word) != std::string::npos) return XMPPParser::Refusal::PolicyViolation;
    }
    return XMPPParser::Refusal::NotWellFormed;
}

}  // namespace

struct XMPPParser::Context {
    explicit Context(const Limits& limits)
        : builder(base::XmlTreeBuilder::Limits{limits.maxDepth, limits.maxElementBytes, 256}, 1) {}
    // Detaches the parser from the builder before freeing the libxml2 context.
    ~Context() {
        builder.attachParser(nullptr);
        if (ctxt) xmlFreeParserCtxt(ctxt);
    }
    base::XmlTreeBuilder builder;
    xmlParserCtxtPtr ctxt = nullptr;
};

XMPPParser::XMPPParser()
    : XMPPParser(Limits{XMPPConstants::kMaxElementDepth, XMPPConstants::kMaxStanzaBytes}) {}

XMPPParser::XMPPParser(Limits limits) : limits_(limits) {
    makeContext();
}

XMPPParser::~XMPPParser() = default;

void XMPPParser::setStreamOpenHandler(std::function<void(const base::XmlElementPtr&)> h) {
    onOpen_ = std::move(h);
}

void XMPPParser::setElementHandler(std::function<void(const base::XmlElementPtr&)> h) {
    onElement_ = std::move(h);
}

void XMPPParser::setStreamCloseHandler(std::function<void()> h) {
    onClose_ = std::move(h);
}

void XMPPParser::makeContext() {
    auto context = std::make_unique<Context>(limits_);
    context->builder.setOpenHandler([this](base::XmlElementPtr header) {
        // Each delivered header or element restarts the byte count that feed checks against
        // maxElementBytes.
        elementBytes_ = 0;
        if (onOpen_) onOpen_(header);
    });
    context->builder.setElementHandler([this](base::XmlElementPtr element) {
        elementBytes_ = 0;
        if (onElement_) onElement_(element);
    });
    context->builder.setCloseHandler([this] {
        if (onClose_) onClose_();
    });
    xmlSAXHandler sax;
    base::XmlTreeBuilder::initHandler(sax);
    // The builder is the SAX user data, so callbacks reach it; a null context is refused on the
    // next feed.
    context->ctxt = xmlCreatePushParserCtxt(&sax, &context->builder, nullptr, 0, nullptr);
    if (context->ctxt) {
        // Never NOENT, DTDLOAD or HUGE: entities stay refused and libxml2
        // keeps its own size limits.
        xmlCtxtUseOptions(context->ctxt, XML_PARSE_NONET | XML_PARSE_NOWARNING);
        context->builder.attachParser(context->ctxt);
    }
    context_ = std::move(context);
    elementBytes_ = 0;
}

void XMPPParser::fail(Refusal refusal, const std::string& reason) {
    // Only the first refusal is kept.
    if (refusal_ != Refusal::None) return;
    refusal_ = refusal;
    error_ = reason;
}

void XMPPParser::reset() {
    refusal_ = Refusal::None;
    error_.clear();
    stopped_ = false;
    // reset can run from a handler during xmlParseChunk, and freeing the context there would pull
    // it out from under libxml2.
    if (feeding_) {
        // Still inside libxml2: stop it there and swap once it returns.
        resetPending_ = true;
        if (context_ && context_->ctxt) xmlStopParser(context_->ctxt);
        return;
    }
    makeContext();
}

void XMPPParser::stop() {
    stopped_ = true;
    // stop cancels any pending reset; later feeds return true without parsing until reset is
    // called.
    resetPending_ = false;
    if (context_ && context_->ctxt) xmlStopParser(context_->ctxt);
}

std::string XMPPParser::refusalCondition() const {
    switch (refusal_) {
        case Refusal::RestrictedXml: return "restricted-xml";
        case Refusal::PolicyViolation: return "policy-violation";
        case Refusal::NotWellFormed: return "not-well-formed";
        case Refusal::None: break;
    }
    return {};
}

bool XMPPParser::feed(std::string_view data) {
    if (failed()) return false;
    if (stopped_) return true;
    if (!context_ || !context_->ctxt) {
        fail(Refusal::NotWellFormed, "cannot create XML parser");
        return false;
    }
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t n = std::min(kSlice, data.size() - pos);
        // A 70000-byte chunk goes in as 65536 then 4464 bytes. Each slice is added before parsing
        // and a delivered element zeroes the count, so the check below measures bytes since the
        // last element, to slice precision.
        elementBytes_ += n;
        feeding_ = true;
        Context* context = context_.get();
        const int rc = xmlParseChunk(context->ctxt, data.data() + pos, static_cast<int>(n), 0);
        feeding_ = false;
        pos += n;
        // A stop from a handler ends feeding, and the remaining bytes are dropped.
        if (stopped_) return !failed();
        if (resetPending_) {
            // The rest of this chunk belonged to the old stream.
            resetPending_ = false;
            makeContext();
            return true;
        }
        // Builder errors are checked before libxml2's return code, so limit breaches get their own
        // refusal.
        if (context->builder.failed()) {
            fail(classify(context->builder.error()), context->builder.error());
            return false;
        }
        // XML_ERR_USER_STOP comes from xmlStopParser and does not mean the stream is malformed.
        if (rc != 0 && rc != XML_ERR_USER_STOP) {
            fail(Refusal::NotWellFormed, "not well-formed (" + std::to_string(rc) + ")");
            return false;
        }
        if (elementBytes_ > limits_.maxElementBytes) {
            fail(Refusal::PolicyViolation, "element too large");
            return false;
        }
    }
    return true;
}
