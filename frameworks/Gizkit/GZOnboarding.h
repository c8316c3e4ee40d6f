#pragma once

#include <string>
#include <vector>

// The identifiers of the privacy disclosures that apply to the program: its
// own, and the store's.
std::vector<std::string> GZOnboardingAllBundleIDs();
