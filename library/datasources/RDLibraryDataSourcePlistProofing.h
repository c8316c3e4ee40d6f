#pragma once

#include "RDLibraryDataSourcePlist.h"

// The proofing list (kind 3): the lasting entries of proofs from an authoring
// host, written through this source by the proofing source.
class RDLibraryDataSourcePlistProofing : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistProofing> create(Provider const&, CoverHelper const&, MetadataCache const&);
    std::string className() const override { return "RDLibraryDataSourcePlistProofing"; }

private:
    RDLibraryDataSourcePlistProofing(Provider const& provider, CoverHelper const& coverHelper, MetadataCache const& metadataCache)
        : RDLibraryDataSourcePlist(3, proofingIdentifier, provider, coverHelper, metadataCache)
    {
    }
};
