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
    // A body streamed from this file instead of `body` ("Range: bytes=N-"
    // answered with 206 and the rest of the file).
    std::string filePath;
    // File bodies only: at most this many bytes a second (0: no limit), and
    // the connection dropped after this many body bytes (-1: never).
    double bytesPerSecond = 0;
    long long closeAfter = -1;

    static StandInResponse json(std::string body, int status = 200)
    {
        StandInResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static StandInResponse file(std::string path, std::string contentType = "application/octet-stream")
    {
        StandInResponse response;
        response.contentType = std::move(contentType);
        response.filePath = std::move(path);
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
