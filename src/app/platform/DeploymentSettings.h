#pragma once
#include "base/Value.h"

// The application-scope settings a deployment hands the program at launch
// (its addresses, the debug switch, ...). They live in the settings store
// like any other value, so clearing the store's application scope (the me
// tab's clear cache) would drop them and the rest of the run would fall back
// to the built-in addresses. The launch hands them here; after such a clear
// they are written into the store again.
//
// Thread-safe: the clear runs on a background queue.
class DeploymentSettings {
public:
    DeploymentSettings() = delete;

    // Writes every member of the object into the store's application scope
    // and keeps the object for `applyAgain`.
    static void apply(const base::Value& settings);
    // Writes the kept settings again; nothing when none were applied.
    static void applyAgain();
    // Forgets the kept settings (tests).
    static void reset();
};
