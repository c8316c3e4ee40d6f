#include "NavigationText.h"

#include "BookEPUBLocalizedString.h"
#include "OsBundle.h"

#include <optional>

std::string navigationLocalized(std::string const& key)
{
    auto text = OsBundle::mainBundle()->localizedString(key, "");
    return text.empty() ? key : text;
}

std::string navigationLocalized(std::string const& key, std::string const& fallback)
{
    auto text = OsBundle::mainBundle()->localizedString(key, "");
    return text.empty() || text == key ? fallback : text;
}

std::string navigationFormat(std::string_view format, std::vector<std::string> const& arguments)
{
    return bookEPUBFormat(format, arguments);
}

#include "OsImageView.h"

OsDeclView navigationActivityIndicator()
{
    return OsDeclViewRepresentable(
        "ProgressView",
        [] {
            auto indicator = OsActivityIndicatorView::create();
            indicator->startAnimating();
            return indicator;
        },
        {}, [](OsDeclProposedSize) { return OsSize { 20, 20 }; })
        .accessibilityIdentifier("ProgressView");
}
