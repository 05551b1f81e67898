#pragma once
// Folders a test program makes for the whole run (its runtime folder, shared
// samples) and removes when the run ends: the program ends without tearing
// its static objects down, so nothing else would.
#include <string>

namespace qttest {

void removeAtEndOfRun(const std::string& folder);
// Called by the test main once the tests have run.
void endRun();

}  // namespace qttest
