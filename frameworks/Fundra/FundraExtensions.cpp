#include "FundraExtensions.h"

#include "OsDispatch.h"

std::string pathQueryAndFragmentWithoutLeadingSlash(OsURL const& url)
{
    auto path = url.path();
    size_t start = path.find_first_not_of('/');
    std::string text = start == std::string::npos ? std::string() : path.substr(start);
    if (auto query = url.query())
        text += "?" + *query;
    if (auto fragment = url.fragment())
        text += "#" + *fragment;
    return text;
}

void dispatchAsyncOnMainIfNeeded(std::function<void()> block)
{
    OsDispatchQueue::performOnMain(std::move(block));
}
