#include "BEContentCleanupJSOptions.h"

#include "BEStringUtilities.h"
#include "OsJSON.h"
#include "PLBookInfoSnapshot.h"

#include <cstdio>
#include "RDFlowingBookLayoutConfiguration.h"

std::shared_ptr<BEContentCleanupJSOptions> BEContentCleanupJSOptions::create()
{
    return std::shared_ptr<BEContentCleanupJSOptions>(new BEContentCleanupJSOptions());
}

std::shared_ptr<BEContentCleanupJSOptions> BEContentCleanupJSOptions::cleanupJSOptionsForBookInfoSnapshot(
    PLBookInfoSnapshot const& snapshot, RDFlowingBookLayoutConfiguration const& configuration)
{
    auto options = create();
    options->setMode(snapshot.isFixedLayout() ? FixedLayout : Reflowable);
    options->setRespectImageSizeClassIsPrefix(snapshot.respectImageSizeClassIsPrefix());
    options->setRespectImageSizeClass(snapshot.respectImageSizeClass());
    options->setJustification(configuration.style.justification);
    options->setFontFamily(configuration.style.fontFamily);
    options->setFontSize(configuration.fontSize);
    options->setLanguage(snapshot.bookLanguage());
    return options;
}

OsDictionary BEContentCleanupJSOptions::_dictionaryRepresentation() const
{
    OsDictionary dictionary;
    if (m_fontFamily && !m_fontFamily->empty()) {
        dictionary.set("fontFamily", OsValue("Folira_" + be_sanitizedFontFamilyName(*m_fontFamily)));
        dictionary.set("customFontFamily", OsValue(true));
    } else {
        dictionary.set("customFontFamily", OsValue(false));
    }
    if (m_language && !m_language->empty())
        dictionary.set("language", OsValue(*m_language));
    if (m_respectImageSizeClass && !m_respectImageSizeClass->empty())
        dictionary.set("respectImageSizeClass", OsValue(*m_respectImageSizeClass));
    dictionary.set("respectImageSizeClassIsPrefix", OsValue(m_respectImageSizeClassIsPrefix));
    if (m_justification == FullJustification)
        dictionary.set("justification", OsValue(true));
    else if (m_justification == NoJustification)
        dictionary.set("justification", OsValue(false));
    if (m_fontWeight == FontWeightLight)
        dictionary.set("boldWeight", OsValue(false));
    else if (m_fontWeight == FontWeightHeavy)
        dictionary.set("boldWeight", OsValue(true));
    dictionary.set("mode", OsValue(m_mode));
    dictionary.set("readingMode", OsValue(m_readingMode));
    return dictionary;
}

std::optional<std::string> BEContentCleanupJSOptions::jsonRepresentation() const
{
    auto json = OsJSONSerialize(OsValue(_dictionaryRepresentation()));
    if (!json || json->empty())
        return std::nullopt;
    return *json;
}

std::string BEContentCleanupJSOptions::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    auto modeName = m_mode == Expanded ? "expanded" : m_mode == Reflowable ? "reflowable" : m_mode == FixedLayout ? "fixed" : "unknown";
    auto justification = m_justification == FullJustification ? "full-justify" : m_justification == NoJustification ? "no-justify" : "unset";
    auto weight = m_fontWeight == FontWeightLight ? "light" : m_fontWeight == FontWeightHeavy ? "heavy" : "unset";
    char size[32];
    std::snprintf(size, sizeof size, "%g", m_fontSize);
    return "<" + className() + ":" + address + "> mode:" + modeName + " justification:" + justification + " boldWeight:" + weight
        + " fontFamily:" + (m_fontFamily && !m_fontFamily->empty() ? *m_fontFamily : "original") + " fontSize:" + size
        + " language:" + (m_language && !m_language->empty() ? *m_language : "{unset}");
}
