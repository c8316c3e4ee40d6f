#include "NavigationText.h"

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
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        std::optional<size_t> position;
        size_t digits = j;
        while (digits < format.size() && format[digits] >= '0' && format[digits] <= '9')
            ++digits;
        if (digits > j && digits < format.size() && format[digits] == '$') {
            position = size_t(std::stoul(std::string(format.substr(j, digits - j))));
            j = digits + 1;
        }
        while (j < format.size() && format[j] == 'l')
            ++j;
        if (j < format.size() && (format[j] == '@' || format[j] == 'd' || format[j] == 'u' || format[j] == 's')) {
            size_t index = position ? *position - 1 : next++;
            if (index < arguments.size())
                out += arguments[index];
            i = j;
            continue;
        }
        out += c;
    }
    return out;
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
