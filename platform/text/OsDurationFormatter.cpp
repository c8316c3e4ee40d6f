#include "OsDurationFormatter.h"

#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <cmath>
#include <memory>
#include <vector>

std::optional<std::string> OsDurationFormatter::stringFromTimeInterval(double seconds) const
{
    if (!std::isfinite(seconds) || seconds < 0 || !(allowedUnits & (Hours | Minutes | Seconds)))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    struct Part {
        Unit unit;
        double value;
    };
    // Split into the allowed units, the smallest taking the remainder.
    std::vector<Part> parts;
    double rest = seconds;
    for (auto [unit, size] : { std::pair { Hours, 3600.0 }, { Minutes, 60.0 }, { Seconds, 1.0 } }) {
        if (!(allowedUnits & unit))
            continue;
        double value = std::floor(rest / size);
        rest -= value * size;
        parts.push_back({ unit, value });
    }
    // Drop leading zeros (keeping one unit), then keep at most the limit.
    size_t first = 0;
    while (first + 1 < parts.size() && parts[first].value == 0)
        ++first;
    parts.erase(parts.begin(), parts.begin() + long(first));
    if (maximumUnitCount > 0 && parts.size() > size_t(maximumUnitCount))
        parts.resize(size_t(maximumUnitCount));
    // Trailing zero units say nothing ("1 hour", not "1 hour, 0 minutes").
    while (parts.size() > 1 && parts.back().value == 0)
        parts.pop_back();

    icu::MeasureFormat format(icu::Locale::getDefault(), unitsStyle == UnitsStyle::Full ? UMEASFMT_WIDTH_WIDE : UMEASFMT_WIDTH_SHORT, status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (auto const& part : parts) {
        icu::MeasureUnit* unit = part.unit == Hours ? icu::MeasureUnit::createHour(status)
            : part.unit == Minutes                  ? icu::MeasureUnit::createMinute(status)
                                                    : icu::MeasureUnit::createSecond(status);
        if (U_FAILURE(status))
            return std::nullopt;
        measures.emplace_back(icu::Formattable(part.value), unit, status);
        if (U_FAILURE(status))
            return std::nullopt;
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}
