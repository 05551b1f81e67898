#pragma once
#include <string>
#include <utility>
#include <vector>

// One canned reply of the stand-in service.
struct StandInResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Seconds to wait before answering (cut short when the service stops).
    double delay = 0;

    static StandInResponse json(std::string body, int status = 200)
    {
        StandInResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static StandInResponse bytes(std::string body, std::string contentType, int status = 200)
    {
        StandInResponse response;
        response.status = status;
        response.contentType = std::move(contentType);
        response.body = std::move(body);
        return response;
    }
};
