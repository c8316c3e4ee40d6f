#include "MWUIURL.h"

#include <algorithm>

namespace MWUIURLDetail {
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isStoreScheme(std::string const& scheme)
{
    return scheme == "qvrx-folira" || scheme == "qvrx-foliras";
}

bool startsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
}

std::string MWUIURL::actionString(OsURL const& url)
{
    using namespace MWUIURLDetail;
    if (!isStoreScheme(url.scheme()))
        return {};
    for (auto const& [name, value] : url.queryItems()) {
        if (name == "action")
            return value;
    }
    auto host = lowercase(url.host());
    return host == storeHost ? std::string() : host;
}

bool MWUIURL::isStoreURL(OsURL const& url)
{
    using namespace MWUIURLDetail;
    auto scheme = url.scheme();
    if (scheme != "http" && scheme != "https" && !isStoreScheme(scheme))
        return false;
    return lowercase(url.host()) == storeHost;
}

bool MWUIURL::isStoreProductURL(OsURL const& url)
{
    using namespace MWUIURLDetail;
    if (!isStoreURL(url))
        return false;
    auto path = url.path();
    return startsWith(path, "/book/") || startsWith(path, "/audiobook/");
}

bool MWUIURL::isBookStoreURL(OsURL const& url)
{
    using namespace MWUIURLDetail;
    if (!isStoreURL(url))
        return false;
    auto path = url.path();
    return path.empty() || path == "/" || startsWith(path, "/store") || startsWith(path, "/genre/");
}

void hx_isStoreProductURLWithCompletion(OsURL const& url, std::function<void(bool)> completion)
{
    if (completion)
        completion(MWUIURL::isStoreProductURL(url));
}

void hx_isBookStoreURLWithCompletion(OsURL const& url, std::function<void(bool)> completion)
{
    if (completion)
        completion(MWUIURL::isBookStoreURL(url));
}

void hx_isStoreURLWithCompletion(OsURL const& url, std::function<void(bool)> completion)
{
    if (completion)
        completion(MWUIURL::isStoreURL(url));
}
