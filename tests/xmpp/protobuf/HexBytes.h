/*
 * Two inline helpers for the protobuf tests: hexBytes parses spaced hex digit pairs into bytes,
 * and toHex prints bytes back as uppercase pairs, so a failing comparison shows readable bytes.
 */
#pragma once
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

// "0A 03 61" <-> bytes, for comparing frames with written-out examples.
inline std::string hexBytes(std::string_view hex) {
    std::string out;
    // Holds the first digit of a pair until its partner arrives, and is -1 otherwise. A trailing
    // unpaired digit is dropped.
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string toHex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        // The first byte is printed without a leading space; four chars fit a space, two digits
        // and the NUL. For example, bytes 0x0A 0x01 print as "0A 01".
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}
