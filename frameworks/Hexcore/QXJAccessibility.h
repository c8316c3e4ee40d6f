#pragma once

#include <string>
#include <vector>

// The accessibility runtime's entry points: the program names its safe
// categories (accessibility additions to its own view classes) and the
// runtime installs those it knows. Main thread.
void QXJAccessibilityInitialize();
bool QXJAccessibilityIsInitialized();
void QXJAccessibilityInstallSafeCategory(std::string const& categoryName);
// Every category name asked for, in order.
std::vector<std::string> QXJAccessibilityRequestedSafeCategories();

// Validation of what the categories rely on. Failures are only reported
// (logged); answers whether the check passed.
bool QXJValidateClass(std::string const& className);
