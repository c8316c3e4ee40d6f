#include "PRManifestContainer.h"

#include "PLProofingPaths.h"

PRManifestContainer::PRManifestContainer(OsDictionary const& dictionary)
{
    containerVersion = 0;
    if (auto value = dictionary.find("ContainerVersion"); value && value->isNumber())
        containerVersion = value->unsignedValue();
    if (auto value = dictionary.find("SyncType"); value && value->isNumber())
        syncType = int32_t(value->integerValue());
    if (auto value = dictionary.find("Metadata"); value && value->isDictionary())
        metadata = value->dictionaryValue();
    if (auto value = dictionary.find("Manifest"); value && value->isArray()) {
        for (auto const& entry : value->arrayValue()) {
            if (auto asset = entry.ifDictionary())
                manifest.push_back(PRAsset::assetFromDictionary(*asset));
        }
    }
}

OsDictionary PRManifestContainer::dictionaryRepRenamingRootTo(std::optional<std::string> const& newRootName) const
{
    OsDictionary dictionary;
    dictionary.set("ContainerVersion", uint64_t(containerVersion));
    dictionary.set("SyncType", int64_t(syncType));
    if (metadata)
        dictionary.set("Metadata", *metadata);
    OsArray assets;
    assets.reserve(manifest.size());
    for (auto const& asset : manifest)
        assets.push_back(asset.dictionaryRepresentationRenamingRootTo(newRootName));
    dictionary.set("Manifest", std::move(assets));
    return dictionary;
}

OsStatus PRManifestContainer::validateHostPaths() const
{
    for (auto const& asset : manifest) {
        if (!PLProofingIsConfinedManifestPath(asset.path()))
            return OsError(OsPlatformError::InvalidArgument, "Manifest path leaves the proofing folder: " + asset.path());
    }
    if (!metadata)
        return {};
    if (auto bundle = metadata->find("BundleName"); bundle && bundle->isString()) {
        // Slashes around the name are tolerated: it is joined as one component.
        auto name = bundle->stringValue();
        auto first = name.find_first_not_of('/');
        auto trimmed = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('/') - first + 1);
        if (!PLProofingIsSafeBundleName(trimmed))
            return OsError(OsPlatformError::InvalidArgument, "Bundle name is not one folder name: " + name);
    }
    if (auto cover = metadata->find("CoverImage"); cover && cover->isString() && !cover->stringValue().empty()
        && !PLProofingIsConfinedManifestPath(cover->stringValue()))
        return OsError(OsPlatformError::InvalidArgument, "Cover path leaves the proofing folder: " + cover->stringValue());
    return {};
}
