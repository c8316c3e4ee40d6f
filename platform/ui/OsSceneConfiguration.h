#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <optional>
#include <string>

// Session roles.
inline constexpr char const* OsWindowSceneSessionRoleApplication = "OsWindowSceneSessionRoleApplication";
inline constexpr char const* OsWindowSceneSessionRoleExternalDisplayNonInteractive =
    "OsWindowSceneSessionRoleExternalDisplayNonInteractive";

// How the platform makes a scene for a session: the classes of the scene and
// of its delegate, by the names they are registered under in the class
// registry. An empty scene class name means the platform's window scene; an
// empty delegate class name, a scene without delegate.
struct OsSceneConfiguration {
    std::optional<std::string> name;
    std::string role { OsWindowSceneSessionRoleApplication };
    std::string delegateClassName;
    std::string sceneClassName;

    OsDictionary dictionaryRepresentation() const;
    static OsResult<OsSceneConfiguration> fromDictionaryRepresentation(OsDictionary const&);

    bool operator==(OsSceneConfiguration const&) const = default;
};
