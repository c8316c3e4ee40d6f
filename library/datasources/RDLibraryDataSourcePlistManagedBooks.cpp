#include "RDLibraryDataSourcePlistManagedBooks.h"

#include "RDLibrary.h"

#include "OsClock.h"
#include "OsFileManager.h"

namespace RDLibraryDataSourcePlistManagedBooksDetail {
constexpr char const* fullPathKey = "FullPath";
}

RDLibraryDataSourcePlistManagedBooks::RDLibraryDataSourcePlistManagedBooks(Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
    : RDLibraryDataSourcePlist(2, managedIdentifier, provider, coverHelper, metadataCache)
{
}

std::shared_ptr<RDLibraryDataSourcePlistManagedBooks> RDLibraryDataSourcePlistManagedBooks::create(Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlistManagedBooks>(new RDLibraryDataSourcePlistManagedBooks(provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}

std::vector<std::string> RDLibraryDataSourcePlistManagedBooks::pathsOfMissingAssets() const
{
    std::lock_guard lock(m_stateLock);
    return m_pathsOfMissingAssets;
}

int64_t RDLibraryDataSourcePlistManagedBooks::pollSeconds() const
{
    std::lock_guard lock(m_stateLock);
    return m_pollSeconds;
}

int64_t RDLibraryDataSourcePlistManagedBooks::fetchGeneration() const
{
    std::lock_guard lock(m_stateLock);
    return m_fetchGeneration;
}

bool RDLibraryDataSourcePlistManagedBooks::wantsPlistEntry(OsDictionary const& entry)
{
    auto path = entry[RDLibraryDataSourcePlistManagedBooksDetail::fullPathKey].stringValue();
    if (path.empty())
        return false;
    if (OsFileManager::defaultManager()->fileExistsAtPath(path))
        return true;
    std::lock_guard lock(m_stateLock);
    m_pathsOfMissingAssets.push_back(path);
    return false;
}

void RDLibraryDataSourcePlistManagedBooks::q_willJoinPlistContentsOnFetch()
{
    std::lock_guard lock(m_stateLock);
    ++m_fetchGeneration;
    m_pathsOfMissingAssets.clear();
}

void RDLibraryDataSourcePlistManagedBooks::q_didJoinPlistContentsOnFetch()
{
    {
        std::lock_guard lock(m_stateLock);
        if (m_pathsOfMissingAssets.empty())
            return;
        m_pollSeconds = 1;
    }
    // The first poll belongs to whichever fetch is current when it fires.
    schedulePoll(1, std::nullopt);
}

void RDLibraryDataSourcePlistManagedBooks::schedulePoll(int64_t seconds, std::optional<int64_t> generation)
{
    assetsQueue()->after(OsSeconds(double(seconds)), [weak = weakAs<RDLibraryDataSourcePlistManagedBooks>(), generation] {
        auto self = weak.lock();
        if (!self)
            return;
        self->q_pollStorageForMissingFilesWithGeneration(generation.value_or(self->fetchGeneration()));
    });
}

void RDLibraryDataSourcePlistManagedBooks::q_pollStorageForMissingFilesWithGeneration(int64_t generation)
{
    std::vector<std::string> missing;
    {
        std::lock_guard lock(m_stateLock);
        if (generation != m_fetchGeneration)
            return;
        missing = m_pathsOfMissingAssets;
    }
    auto manager = OsFileManager::defaultManager();
    bool const stillMissing = std::any_of(missing.begin(), missing.end(), [&](auto const& path) { return !manager->fileExistsAtPath(path); });
    if (!stillMissing) {
        managedBooksDidChange();
        return;
    }
    int64_t next = 0;
    {
        std::lock_guard lock(m_stateLock);
        m_pollSeconds *= 2;
        next = m_pollSeconds;
    }
    if (next <= maximumPollSeconds)
        schedulePoll(next, generation);
}

bool RDLibraryDataSourcePlistManagedBooks::managedBooksDidChange()
{
    if (auto owner = library())
        owner->reloadDataSource(*this);
    return true;
}
