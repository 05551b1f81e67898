/*
 * Holds the optional fields and two numeric type codes of one live-location report, so each field
 * can be left unset instead of given a placeholder value.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The arguments of the engine's live-location report ("sharelocation").
struct XmppShareLocationArgs {
    std::optional<std::string> fromUser;
    std::optional<std::string> domain;
    std::optional<std::string> shareId;
    int32_t messageType = 0;
    int32_t platformType = 0;
    std::optional<std::string> message;
    std::optional<double> stamp;
    std::optional<std::string> extendInfo;
};
