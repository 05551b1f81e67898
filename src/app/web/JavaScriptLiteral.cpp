/*
 * Walks the UTF-8 text byte by byte, copying it into a single-quoted literal and escaping each
 * byte that would end or break it.
 */
#include "app/web/JavaScriptLiteral.h"

#include <cstdio>

std::string javaScriptStringLiteral(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char buffer[8];
        switch (c) {
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '<': out += "\\x3C"; break;
        case '>': out += "\\x3E"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // For example, a tab byte 0x09 becomes "\x09".
                std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line inside a literal.
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9 in UTF-8, and the test
                // needs i + 2 inside the text. This step skips the two bytes already covered by
                // the escape.
                i += 2;
            } else {
                // All other bytes, including the remaining bytes of multi-byte UTF-8 sequences,
                // pass through unchanged.
                out += static_cast<char>(c);
            }
        }
    }
    return out + "'";
}
