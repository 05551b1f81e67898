#pragma once
#include <stdexcept>
#include <string>

// A failure raised inside a store block: a required value is absent, a value
// has the wrong shape, or a write statement failed. The transaction wrapper
// catches it, logs it and rolls the store call back.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};
