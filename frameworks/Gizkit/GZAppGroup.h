#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

class OsUserDefaults;

inline constexpr char const* GZFoliraGroupContainerIdentifier = "group.com.kestrane.Folira";

// The application group shared by the program and its extensions: its
// defaults suite and its container folder in the device folder.
class GZAppGroup : public OsObject {
public:
    static std::shared_ptr<GZAppGroup> folira();
    static std::shared_ptr<GZAppGroup> create(std::string identifier);

    std::string const& identifier() const { return m_identifier; }
    std::shared_ptr<OsUserDefaults> userDefaults() const;
    std::string containerPath() const;

private:
    GZAppGroup() = default;
    std::string m_identifier;
};
