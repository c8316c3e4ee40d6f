#include "OsCodingError.h"

std::string OsCodingPathDescription(OsCodingPath const& path)
{
    std::string text;
    for (auto const& step : path) {
        if (step.intValue) {
            text += '[';
            text += std::to_string(*step.intValue);
            text += ']';
            continue;
        }
        if (!text.empty())
            text += '.';
        text += step.stringValue;
    }
    return text;
}

OsCodingPath OsCodingPathOf(OsCodingPathRef const& last)
{
    OsCodingPath path;
    for (auto step = last.get(); step; step = step->parent.get())
        path.push_back(step->key);
    return OsCodingPath(path.rbegin(), path.rend());
}

OsError OsCodingMakeError(OsCodingError code, OsCodingPath const& path, std::string const& message)
{
    std::string where = OsCodingPathDescription(path);
    OsDictionary userInfo;
    userInfo.set(OsLocalizedDescriptionKey, where.empty() ? message : where + ": " + message);
    userInfo.set(OsCodingPathErrorKey, where);
    userInfo.set(OsDebugDescriptionKey, message);
    return OsError(OsCodingErrorDomain, int64_t(code), std::move(userInfo));
}
