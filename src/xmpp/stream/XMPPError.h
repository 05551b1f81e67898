#pragma once
#include <string>

// Why a stream operation refused: a code and a message.
struct XMPPError {
    int code = 0;
    std::string message;
};
