#pragma once
#include "base/HttpClient.h"
#include "base/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What every HTTP call of the IM manager has in common: query and form texts
// whose values are percent-encoded (plain values come out unchanged), the
// JSON headers, and the reading of replies (a call succeeds only without a
// transport error, with status 200 and a body that parses).
class ImHttp {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static constexpr double kDefaultTimeout = 60;

    // "k1=v1&k2=v2": keys as given, values percent-encoded.
    static std::string query(const Pairs& pairs);
    // A whole address escaped as a URL: every byte that a URL cannot hold as
    // it is becomes %XX; reserved characters and escapes stay.
    static std::string escapeUrl(const std::string& url);
    // The same for a dictionary (the generic form builder): every member in
    // order, texts as they are, other values as their JSON text, each value
    // percent-encoded.
    static std::string formString(const base::Value& dictionary);

    // An address percent-escaped once as UTF-8: blanks, quotes, non-ASCII and
    // other characters no URL holds are escaped; the URL's own marks
    // (":/?#[]@!$&'()*+,;=" and "%") stay.
    static std::string escapedUrl(const std::string& address);

    // The body parsed as JSON when the reply is a success; nothing otherwise.
    static std::optional<base::Value> jsonReply(const base::HttpResponse& response);
    // The same, only for a JSON object.
    static std::optional<base::Value> jsonObjectReply(const base::HttpResponse& response);
    // {"ret": true, "data": ...} and {"errcode": 0, "data": ...}.
    static bool retSucceeded(const base::Value& reply);
    static bool errcodeSucceeded(const base::Value& reply);

    // Requests with the service's header spellings.
    static base::HttpRequest get(const std::string& url, double timeout = kDefaultTimeout);
    static base::HttpRequest getJson(const std::string& url, double timeout = kDefaultTimeout);
    static base::HttpRequest postForm(const std::string& url, std::string form,
                                      double timeout = kDefaultTimeout);
    // "Content-type: application/json;".
    static base::HttpRequest postJson(const std::string& url, const base::Value& body,
                                      double timeout = kDefaultTimeout);
    // "content-type: application/json" (the history, read-state, cloud-setting
    // and invitation calls).
    static base::HttpRequest postJsonPlain(const std::string& url, const base::Value& body,
                                           double timeout = kDefaultTimeout);
    // "Content-Type: application/json; encoding=utf-8" and "Accept: application/json".
    static base::HttpRequest postJsonUtf8(const std::string& url, std::string body,
                                          double timeout = kDefaultTimeout);
};
