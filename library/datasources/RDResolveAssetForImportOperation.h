#pragma once

#include "OsOperationQueue.h"
#include "OsURL.h"

#include <optional>

// The first step of every import: makes the file handed in readable and
// local. A file outside the documents folder is copied, under its own name,
// into a folder of its own inside the "Inbox" of the caches folder; a file
// inside the documents folder is imported from where it is.
class RDResolveAssetForImportOperation : public OsOperation {
public:
    static std::shared_ptr<RDResolveAssetForImportOperation> initWithURL(OsURL);

    void main() override;
    // Removes the Inbox copy (and its folder), when the result is one.
    void cleanup();

    OsURL const& originalURL() const { return m_originalURL; }
    std::optional<OsURL> const& resultURL() const { return m_resultURL; }
    OsURL const& inboxURL() const { return m_inboxURL; }
    bool failed() const { return !m_resultURL; }

    std::string className() const override { return "RDResolveAssetForImportOperation"; }

private:
    RDResolveAssetForImportOperation() = default;
    std::optional<OsURL> resolve();

    OsURL m_originalURL;
    std::optional<OsURL> m_resultURL;
    OsURL m_inboxURL;
    std::string m_copyFolder;
};
