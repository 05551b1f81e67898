/*
 * Masks secrets in XML log text chunk by chunk. redact copies text outside tags and gathers each
 * tag into pendingTag_, across chunk boundaries and honouring quotes. Once a tag's '>' arrives,
 * redact hands it to rewriteTag. rewriteTag masks sensitive attribute values and keeps a stack of
 * flags, one per open element, telling whether that element's text is secret; end tags pop the
 * stack. A child inherits its parent's flag, so everything nested in a SASL or secret-named
 * element stays hidden.
 */
#include "xmpp/stream/XMPPLogRedactor.h"

#include "base/Logger.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Drops a namespace prefix: "sasl:auth" gives "auth", and a name without ':' comes back whole.
std::string_view localPart(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Bytes from 0x80 up count as name characters, so UTF-8 names are read whole.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' ||
           c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool isSaslElement(std::string_view local) {
    return local == "auth" || local == "challenge" || local == "response" || local == "success";
}

}  // namespace

bool XMPPLogRedactor::isSensitiveName(std::string_view localName) {
    const std::string l = lower(localName);
    // Substring match on the lowered name, so "apiKey", "PasswordHash" and "monkey" all count.
    for (const char* word : {"key", "password", "passwd", "digest", "secret", "token"}) {
        if (l.find(word) != std::string::npos) return true;
    }
    return false;
}

void XMPPLogRedactor::reset() {
    sensitive_.clear();
    pendingTag_.clear();
    inTag_ = false;
    quote_ = 0;
}

std::string XMPPLogRedactor::redactText(std::string_view xml) {
    XMPPLogRedactor redactor;
    std::string out = redactor.redact(xml);
    out += redactor.pendingTag_;  // an unfinished tag is shown as it came
    return out;
}

std::string XMPPLogRedactor::rewriteTag(const std::string& tag) {
    // tag is "<...>" (start, end, empty-element, declaration or comment).
    if (tag.size() < 2) return tag;
    // Declarations and comments neither push nor pop the stack.
    if (tag[1] == '?' || tag[1] == '!') return tag;
    if (tag[1] == '/') {
        // Pops without comparing names; an end tag met with an empty stack leaves the stack empty.
        if (!sensitive_.empty()) sensitive_.pop_back();
        return tag;
    }
    size_t i = 1;
    while (i < tag.size() && isNameChar(tag[i])) ++i;
    const std::string_view name(tag.data() + 1, i - 1);
    const std::string_view local = localPart(name);
    // In "<a/>" the byte before '>' is '/', so no flag is pushed: an empty element has no text to
    // hide.
    const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';

    std::string out(tag.data(), i);
    // Attributes: name = "value" or 'value'.
    while (i < tag.size()) {
        const char c = tag[i];
        if (!isNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < tag.size() && isNameChar(tag[i])) ++i;
        const std::string_view attr(tag.data() + nameStart, i - nameStart);
        out.append(attr);
        size_t j = i;
        while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
        if (j >= tag.size() || tag[j] != '=') continue;
        ++j;
        while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j]))) ++j;
        // An '=' with no quoted value: the spaces and '=' are copied as they are, and scanning
        // resumes there.
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) {
            out.append(tag, i, j - i);
            i = j;
            continue;
        }
        const char q = tag[j];
        const size_t end = tag.find(q, j + 1);
        const size_t valueEnd = end == std::string::npos ? tag.size() : end;
        out.append(tag, i, j + 1 - i);
        const std::string value = tag.substr(j + 1, valueEnd - j - 1);
        // Namespace declarations such as xmlns:key keep their value even though the local name
        // matches.
        const bool secretAttr =
            isSensitiveName(localPart(attr)) && attr.substr(0, 5) != "xmlns";
        out += secretAttr ? base::Logger::redact(value) : value;
        // With an unclosed quote, the rest of the tag is taken as the value and no closing quote
        // is added.
        if (end != std::string::npos) out += q;
        i = end == std::string::npos ? tag.size() : end + 1;
    }

    if (!selfClosing) {
        const bool parentSecret = !sensitive_.empty() && sensitive_.back();
        // Each non-empty start tag pushes one flag, which the pop at its end tag removes.
        sensitive_.push_back(parentSecret || isSaslElement(local) || isSensitiveName(local));
    }
    return out;
}

std::string XMPPLogRedactor::redact(std::string_view chunk) {
    std::string out;
    out.reserve(chunk.size());
    size_t i = 0;
    while (i < chunk.size()) {
        if (inTag_) {
            // Copy up to the end of the tag, minding quotes.
            while (i < chunk.size()) {
                const char c = chunk[i++];
                pendingTag_ += c;
                // Inside a quoted value '>' does not end the tag, so <a b="x>y"> is read as one
                // tag.
                if (quote_) {
                    if (c == quote_) quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '>') {
                    inTag_ = false;
                    break;
                }
            }
            if (!inTag_) {
                out += rewriteTag(pendingTag_);
                pendingTag_.clear();
            }
            continue;
        }
        const size_t lt = chunk.find('<', i);
        const size_t end = lt == std::string_view::npos ? chunk.size() : lt;
        if (end > i) {
            const std::string_view text = chunk.substr(i, end - i);
            // Only text directly under a secret element is masked; text after that element closes
            // is shown again because its flag was popped.
            if (!sensitive_.empty() && sensitive_.back())
                out += base::Logger::redact(std::string(text));
            else
                out.append(text);
        }
        i = end;
        if (lt != std::string_view::npos) {
            inTag_ = true;
            quote_ = 0;
        }
    }
    return out;
}
