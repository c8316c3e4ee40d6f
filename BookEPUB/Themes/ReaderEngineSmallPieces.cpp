#include "ReaderEngineSmallPieces.h"

#include "OsFeatureFlags.h"
#include "OsLog.h"
#include "OsTextLayout.h"
#include "OsUTF16.h"

#include <cmath>

std::vector<std::string> stringWords(std::string const& text)
{
    std::vector<std::string> words;
    auto utf16 = OsUTF8ToUTF16(text);
    for (auto const& range : OsTextWordRanges(text))
        words.push_back(OsUTF16ToUTF8(std::u16string_view(utf16).substr(range.location, range.length)));
    return words;
}

bool TextEditingMenusFeature::isEnabled()
{
    return OsFeatureFlags::isEnabled(domain, feature);
}

std::optional<OsRect> rectFromPageScriptDictionary(OsDictionary const* dictionary)
{
    if (!dictionary)
        return std::nullopt;
    double values[4];
    char const* keys[4] = { "top", "left", "width", "height" };
    for (int i = 0; i < 4; ++i) {
        auto value = dictionary->find(keys[i]);
        if (!value || !(value->isInteger() || value->isReal()))
            return std::nullopt;
        values[i] = value->realValue();
        if (!std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] < 0 || values[3] < 0)
        return std::nullopt;
    return OsRect { values[1], values[0], values[2], values[3] };
}

OsLog const& paginationCacheLogger()
{
    static OsLog const log("com.kestrane.Folira", "BookEPUB/ObjectraPaginationCache");
    return log;
}

OsLog const& layoutOffsetLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookContentLayoutController.Offset");
    return log;
}

EdgeTapLocation edgeTapLocation(bool isRightToLeft, double x, double contentWidth, double inset, double edgeMargin, bool tapTogglesChrome)
{
    if (tapTogglesChrome) {
        if (x < inset + edgeMargin)
            return isRightToLeft ? EdgeTapLocation::trailing : EdgeTapLocation::leading;
        if (x > contentWidth - inset - edgeMargin)
            return isRightToLeft ? EdgeTapLocation::leading : EdgeTapLocation::trailing;
        return EdgeTapLocation::none;
    }
    if (!isRightToLeft)
        return x < 0.3 * contentWidth ? EdgeTapLocation::leading : EdgeTapLocation::trailing;
    return x < 0.7 * contentWidth ? EdgeTapLocation::trailing : EdgeTapLocation::leading;
}
