#include "OsSceneConfiguration.h"

OsDictionary OsSceneConfiguration::dictionaryRepresentation() const
{
    OsDictionary dictionary;
    if (name)
        dictionary.set("name", *name);
    dictionary.set("role", role);
    dictionary.set("delegateClassName", delegateClassName);
    dictionary.set("sceneClassName", sceneClassName);
    return dictionary;
}

OsResult<OsSceneConfiguration> OsSceneConfiguration::fromDictionaryRepresentation(OsDictionary const& dictionary)
{
    OsSceneConfiguration configuration;
    if (auto const* name = dictionary.find("name")) {
        if (!name->isString())
            return OsError(OsPlatformError::WrongType, "scene configuration name is not a string");
        configuration.name = name->stringValue();
    }
    auto const* role = dictionary.find("role");
    if (!role || !role->isString() || role->stringValue().empty())
        return OsError(OsPlatformError::Malformed, "scene configuration has no role");
    configuration.role = role->stringValue();
    for (auto [key, field] : { std::pair { "delegateClassName", &configuration.delegateClassName },
             std::pair { "sceneClassName", &configuration.sceneClassName } }) {
        if (auto const* value = dictionary.find(key)) {
            if (!value->isString())
                return OsError(OsPlatformError::WrongType, std::string("scene configuration ") + key + " is not a string");
            *field = value->stringValue();
        }
    }
    return configuration;
}
