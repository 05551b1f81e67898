/*
 * Reads "fixtures.json" from a folder and registers each entry as a canned StandInResponse under
 * its method and path. Entries are processed in order. The first unreadable or path-less entry
 * stops the load, and the entries before it stay registered. "bodyFile" takes precedence over
 * "body". The "${base}" placeholder is replaced only when the content type looks like text.
 */
#include "service/FixtureSet.h"

#include "service/StandInService.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool readFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

bool isText(const std::string& contentType)
{
    // rfind at 0 is a prefix test. For example, "text/html" and "application/json" count as text,
    // while "image/png" does not.
    return contentType.rfind("text/", 0) == 0 || contentType.find("json") != std::string::npos ||
           contentType.find("xml") != std::string::npos;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool fail(std::string* error, const std::string& message)
{
    if (error) {
        *error = message;
    }
    return false;
}

}  // namespace

std::string FixtureSet::defaultFolder()
{
    // Returns the compile-time definition ZARVO_SERVICE_FIXTURES.
    return ZARVO_SERVICE_FIXTURES;
}

bool FixtureSet::load(StandInService& service, const std::string& folder, std::string* error)
{
    std::filesystem::path root(folder);
    std::string manifestText;
    if (!readFile(root / "fixtures.json", manifestText)) {
        return fail(error, "cannot read " + (root / "fixtures.json").string());
    }
    // The non-throwing parse yields a discarded value on malformed JSON. That value is not an
    // array, so it reports "not a list".
    nlohmann::json manifest = nlohmann::json::parse(manifestText, nullptr, false);
    if (!manifest.is_array()) {
        return fail(error, "fixtures.json is not a list");
    }
    for (const auto& entry : manifest) {
        if (!entry.is_object() || !entry.contains("path")) {
            return fail(error, "fixture without a path: " + entry.dump());
        }
        StandInResponse response;
        // A missing field falls back to status 200, "application/json" and a delay of 0.0.
        response.status = entry.value("status", 200);
        response.contentType = entry.value("contentType", std::string("application/json"));
        response.delay = entry.value("delay", 0.0);
        // When neither "bodyFile" nor "body" is present, the body stays empty.
        if (entry.contains("bodyFile")) {
            std::string name = entry["bodyFile"].get<std::string>();
            if (!readFile(root / name, response.body)) {
                return fail(error, "cannot read " + (root / name).string());
            }
        } else if (entry.contains("body")) {
            const auto& body = entry["body"];
            // A string is sent as it is, and any other JSON value is sent as its serialised text;
            // for example {"a":1} is sent as {"a":1}.
            response.body = body.is_string() ? body.get<std::string>() : body.dump();
        }
        if (isText(response.contentType)) {
            replaceAll(response.body, "${base}", service.url());
        }
        // The method defaults to "GET".
        service.setResponse(entry.value("method", std::string("GET")), entry["path"].get<std::string>(),
                            std::move(response));
    }
    return true;
}
