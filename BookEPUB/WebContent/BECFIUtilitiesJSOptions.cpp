#include "BECFIUtilitiesJSOptions.h"

#include "OsJSON.h"
#include "PLBookInfoSnapshot.h"

#include <cstdio>

std::shared_ptr<BECFIUtilitiesJSOptions> BECFIUtilitiesJSOptions::create()
{
    return std::shared_ptr<BECFIUtilitiesJSOptions>(new BECFIUtilitiesJSOptions());
}

std::shared_ptr<BECFIUtilitiesJSOptions> BECFIUtilitiesJSOptions::cfiUtilitiesJSOptionsForBookInfoSnapshot(
    PLBookInfoSnapshot const& snapshot, int64_t ordinal)
{
    auto options = create();
    options->setManifestId(snapshot.manifestId());
    options->setAssetId(snapshot.assetID());
    options->setChapterIndex(uint64_t(ordinal));
    options->setSpineIndex(uint64_t(snapshot.spineIndexInPackage().value_or(0)));
    return options;
}

OsDictionary BECFIUtilitiesJSOptions::_dictionaryRepresentation() const
{
    OsDictionary dictionary;
    if (m_manifestId && !m_manifestId->empty())
        dictionary.set("manifestId", OsValue(*m_manifestId));
    if (m_assetId && !m_assetId->empty())
        dictionary.set("assetId", OsValue(*m_assetId));
    dictionary.set("chapterIndex", OsValue(m_chapterIndex));
    dictionary.set("spineIndex", OsValue(m_spineIndex));
    return dictionary;
}

std::optional<std::string> BECFIUtilitiesJSOptions::jsonRepresentation() const
{
    auto json = OsJSONSerialize(OsValue(_dictionaryRepresentation()));
    if (!json || json->empty())
        return std::nullopt;
    return *json;
}

std::string BECFIUtilitiesJSOptions::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    return "<" + className() + ":" + address + "> spine:" + std::to_string(m_spineIndex) + " chapterIndex:"
        + std::to_string(m_chapterIndex) + " manifestID:" + (m_manifestId && !m_manifestId->empty() ? *m_manifestId : "{none}");
}
