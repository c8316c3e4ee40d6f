#pragma once

#include <string>

// Reports a broken check without stopping: file, line, function, the
// condition's text and a message go to the log at fault level.
void HXReportAssertionFailureWithMessage(char const* file, int line, char const* function, char const* condition,
    std::string const& message);

// Reports "This operation must only be performed on the main thread!" when
// called off the main thread; answers whether the caller is on it.
bool HXCheckMainThread(char const* file, int line, char const* function);

#define HX_CHECK_MAIN_THREAD() HXCheckMainThread(__FILE__, __LINE__, __func__)
