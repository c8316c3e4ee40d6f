#include "BEResources.h"

#include "OsBundle.h"

#include <fstream>
#include <sstream>

std::optional<std::string> BEResourcePath(std::string const& fileName)
{
    auto bundle = OsBundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    return bundle->pathForResource(fileName, {}, "BookEPUB");
}

std::optional<std::string> BEResourceText(std::string const& fileName)
{
    if (auto path = BEResourcePath(fileName)) {
        std::ifstream in(*path, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    if (auto embedded = BEEmbeddedResource(fileName))
        return std::string(*embedded);
    return std::nullopt;
}
