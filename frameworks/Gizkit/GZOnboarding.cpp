#include "GZOnboarding.h"

std::vector<std::string> GZOnboardingAllBundleIDs()
{
    return { "com.kestrane.onboarding.folira", "com.kestrane.onboarding.bookstore" };
}
