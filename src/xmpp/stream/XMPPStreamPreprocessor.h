#pragma once
#include <string>

// Sees every byte written to and read from the socket, on the stream's
// internal queue.
class XMPPStreamPreprocessor {
public:
    virtual ~XMPPStreamPreprocessor() = default;
    virtual std::string processInputData(const std::string& data) = 0;
    virtual std::string processOutputData(const std::string& data) = 0;
};
