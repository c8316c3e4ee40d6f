#include "ZCEpubKestraneDisplayOptionsParser.h"

void ZCEpubKestraneDisplayOptionsParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (doesNodeMatch(name, "display_options")) {
        m_inDisplayOptions = true;
        m_options = OsDictionary();
        return;
    }
    if (!m_inDisplayOptions)
        return;
    auto nonEmptyName = [&]() -> std::optional<std::string> {
        auto value = attributes.value("name");
        if (value && value->empty())
            return std::nullopt;
        return value;
    };
    if (doesNodeMatch(name, "platform"))
        m_platformName = nonEmptyName();
    else if (doesNodeMatch(name, "option"))
        m_optionName = nonEmptyName();
}

void ZCEpubKestraneDisplayOptionsParser::EndElement(std::string const& name)
{
    if (doesNodeMatch(name, "display_options")) {
        m_inDisplayOptions = false;
    } else if (doesNodeMatch(name, "platform")) {
        m_platformName.reset();
    } else if (doesNodeMatch(name, "option")) {
        if (!foundText().empty() && m_inDisplayOptions && m_platformName && m_optionName && m_options) {
            OsValue& slot = (*m_options)[*m_platformName];
            if (!slot.isDictionary())
                slot = OsDictionary();
            slot.ifDictionary()->set(*m_optionName, foundText());
        }
        m_optionName.reset();
    }
    ZCEpubXmlParseHandler::EndElement(name);
}

OsDictionary const* ZCEpubKestraneDisplayOptionsParser::platformOptions(int32_t platform) const
{
    if (!m_options)
        return nullptr;
    auto lookup = [&](char const* key) -> OsDictionary const* {
        auto const* value = m_options->find(key);
        return value ? value->ifDictionary() : nullptr;
    };
    switch (platform) {
    case 0: return lookup("*");
    case 1: if (auto const* found = lookup("slaten")) return found; return lookup("Slaten");
    case 2: if (auto const* found = lookup("pelion")) return found; return lookup("Pelion");
    default: return nullptr;
    }
}
