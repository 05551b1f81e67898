#pragma once
#include <string>

class StandInService;

// Loads a folder of canned replies into a stand-in service. The folder holds
// "fixtures.json", a list of entries
//   {"method": "GET", "path": "/x", "status": 200,
//    "contentType": "application/json", "body": <JSON or text>,
//    "bodyFile": "name in the folder", "delay": 0}
// where "body" (inlined; a JSON value is sent as its text) or "bodyFile" gives
// the reply. In text replies "${base}" stands for the service's own root URL,
// so fixtures can point the client back at it.
class FixtureSet {
public:
    // The default fixtures beside the service's sources.
    static std::string defaultFolder();
    // False, with `error` set, when the folder or an entry cannot be read.
    static bool load(StandInService& service, const std::string& folder, std::string* error = nullptr);
};
