#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <optional>
#include <string>

// Reads "META-INF/com.kestrane.folira.display-options.xml": per platform
// ("*", "slaten", "pelion"), option name → text.
class ZCEpubKestraneDisplayOptionsParser : public ZCEpubXmlParseHandler {
public:
    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    // 0 "*", 1 "slaten" (or "Slaten"), 2 "pelion" (or "Pelion"); null when
    // absent.
    OsDictionary const* platformOptions(int32_t platform) const;
    std::optional<OsDictionary> const& options() const { return m_options; }

private:
    bool m_inDisplayOptions { false };
    std::optional<std::string> m_platformName;
    std::optional<std::string> m_optionName;
    std::optional<OsDictionary> m_options;
};
