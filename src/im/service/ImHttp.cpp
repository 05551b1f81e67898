/*
 * Builds query and form texts, escapes whole addresses, checks replies and makes requests with
 * fixed header spellings. Each request maker returns a fresh HttpRequest, and nothing is sent
 * here. The reply readers go from transport result to parsed JSON to the service's success flag,
 * and each step gives nothing or false on failure.
 */
#include "im/service/ImHttp.h"

#include <cctype>

using base::Value;

std::string ImHttp::query(const Pairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        // An ampersand goes before every pair but the first; no pairs give an empty text.
        if (!out.empty()) out += '&';
        out += key;
        out += '=';
        out += base::HttpClient::percentEncode(value);
    }
    return out;
}

std::string ImHttp::formString(const Value& dictionary) {
    Pairs pairs;
    if (dictionary.is_object()) {
        for (const auto& [key, value] : dictionary.items()) {
            // Strings go in without their JSON quotes; 3 becomes "3", true becomes "true", and a
            // nested object becomes its JSON text. A dictionary that is not an object gives an
            // empty text.
            pairs.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
        }
    }
    return query(pairs);
}

std::string ImHttp::escapedUrl(const std::string& address) {
    static const char hex[] = "0123456789ABCDEF";
    static const std::string kKept = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    out.reserve(address.size());
    // Works on bytes: each byte of a UTF-8 character is escaped on its own, so "é" (C3 A9) gives
    // "%C3%A9" and a blank gives "%20".
    for (unsigned char c : address) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c < 0x80 && kKept.find(static_cast<char>(c)) != std::string::npos)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<Value> ImHttp::jsonReply(const base::HttpResponse& response) {
    if (!response.error.empty() || response.status != 200) return std::nullopt;
    // Parsed without exceptions: a body that is not JSON comes back discarded rather than
    // throwing.
    Value parsed = Value::parse(response.body, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::optional<Value> ImHttp::jsonObjectReply(const base::HttpResponse& response) {
    auto parsed = jsonReply(response);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

bool ImHttp::retSucceeded(const Value& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("ret");
    // Only a boolean true counts; "ret": 1 or "ret": "true" fails.
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

bool ImHttp::errcodeSucceeded(const Value& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("errcode");
    // Any number equal to zero counts, 0 or 0.0; the text "0" fails.
    return it != reply.end() && it->is_number() && it->get<double>() == 0;
}

base::HttpRequest ImHttp::get(const std::string& url, double timeout) {
    base::HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    return request;
}

base::HttpRequest ImHttp::getJson(const std::string& url, double timeout) {
    base::HttpRequest request = get(url, timeout);
    request.headers = {{"Content-Type", "application/json; encoding=utf-8"}, {"Accept", "application/json"}};
    return request;
}

base::HttpRequest ImHttp::postForm(const std::string& url, std::string form, double timeout) {
    base::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = timeout;
    request.headers = {{"Content-type", "application/x-www-form-urlencoded;"}};
    request.body = std::move(form);
    return request;
}

base::HttpRequest ImHttp::postJson(const std::string& url, const Value& body, double timeout) {
    base::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = timeout;
    request.headers = {{"Content-type", "application/json;"}};
    request.body = body.dump();
    return request;
}

base::HttpRequest ImHttp::postJsonUtf8(const std::string& url, std::string body, double timeout) {
    base::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = timeout;
    request.headers = {{"Content-Type", "application/json; encoding=utf-8"}, {"Accept", "application/json"}};
    request.body = std::move(body);
    return request;
}

base::HttpRequest ImHttp::postJsonPlain(const std::string& url, const Value& body, double timeout) {
    base::HttpRequest request = postJson(url, body, timeout);
    // Replaces the headers that postJson set instead of adding to them.
    request.headers = {{"content-type", "application/json"}};
    return request;
}

std::string ImHttp::escapeUrl(const std::string& url) {
    static const std::string kept = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        // The cast keeps bytes above 0x7F from reaching isalnum as negative values.
        if (std::isalnum(static_cast<unsigned char>(c)) || kept.find(c) != std::string::npos) {
            out += c;
        } else {
            // Each other byte is encoded on its own through the client's percent encoder.
            out += base::HttpClient::percentEncode(std::string(1, c));
        }
    }
    return out;
}
