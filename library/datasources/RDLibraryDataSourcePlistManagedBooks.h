#pragma once

#include "RDLibraryDataSourcePlist.h"

#include <vector>

// The managed list (kind 2): books placed by device management, whose files
// may arrive after their entries. Entries name their file under "FullPath";
// while some are missing, the source looks again after 1, 2, 4, ... 512
// seconds and reloads once all have arrived.
class RDLibraryDataSourcePlistManagedBooks : public RDLibraryDataSourcePlist {
public:
    static std::shared_ptr<RDLibraryDataSourcePlistManagedBooks> create(Provider const&, CoverHelper const&, MetadataCache const&);

    bool managedBooksDidChange() override;

    // For tests; read on the assets queue.
    std::vector<std::string> pathsOfMissingAssets() const;
    int64_t pollSeconds() const;
    int64_t fetchGeneration() const;

    std::string className() const override { return "RDLibraryDataSourcePlistManagedBooks"; }

    static constexpr int64_t maximumPollSeconds = 600;

protected:
    bool wantsPlistEntry(OsDictionary const&) override;
    void q_willJoinPlistContentsOnFetch() override;
    void q_didJoinPlistContentsOnFetch() override;

private:
    RDLibraryDataSourcePlistManagedBooks(Provider const&, CoverHelper const&, MetadataCache const&);
    void q_pollStorageForMissingFilesWithGeneration(int64_t generation);
    void schedulePoll(int64_t seconds, std::optional<int64_t> generation);

    mutable std::mutex m_stateLock;
    std::vector<std::string> m_pathsOfMissingAssets;
    int64_t m_pollSeconds { 0 };
    int64_t m_fetchGeneration { 0 };
};
