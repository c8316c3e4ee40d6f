#pragma once

#include <string>

// The folder part of a path ("." for a bare name, "/" for a name at the root).
inline std::string OsPathParent(std::string const& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The last component of a path (the whole path when it has no slash).
inline std::string OsPathLastComponent(std::string const& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
