#pragma once

// Shared pieces of the import tests: a list writer that records what it is
// given, a source whose books a test sets, and small EPUB files.
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "OsTestZipWriter.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistWriting.h"

#include "OsDispatch.h"

#include <atomic>
#include <filesystem>
#include <mutex>

class ImportTestListWriter : public RDLibraryDataSource, public RDLibraryDataSourcePlistWriting {
public:
    static std::shared_ptr<ImportTestListWriter> create()
    {
        return std::shared_ptr<ImportTestListWriter>(new ImportTestListWriter);
    }
    void addPlistAssetsIfNeeded(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override
    {
        addPlistAssets(assets, std::move(completion));
    }
    void addPlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion) override
    {
        {
            std::lock_guard lock(m_lock);
            ++received;
            if (holdWrites) {
                m_held.push_back({ assets, std::move(completion) });
                return;
            }
        }
        write(assets, std::move(completion), !failWrites);
    }
    // Writes (or fails) the adds held back so far, last one first.
    void releaseHeldInReverse(bool succeed)
    {
        std::vector<std::pair<std::vector<RDAssetRef>, RDBoolCompletion>> held;
        {
            std::lock_guard lock(m_lock);
            held.swap(m_held);
            holdWrites = false;
        }
        for (auto request = held.rbegin(); request != held.rend(); ++request)
            write(request->first, std::move(request->second), succeed);
    }
    void removePlistAssets(std::vector<RDAssetRef> const&, RDBoolCompletion completion) override { completion(true, std::nullopt); }
    void updatePlistAssets(std::vector<RDAssetRef> const&, RDBoolCompletion completion) override { completion(true, std::nullopt); }

    std::atomic<bool> failWrites { false };
    // Adds are kept back, unanswered, until releaseHeldInReverse.
    bool holdWrites { false };
    std::atomic<int> received { 0 };
    std::vector<RDAssetRef> written;

private:
    ImportTestListWriter() : RDLibraryDataSource("com.kestrane.folira.plist.untethered") { }
    void write(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion, bool succeed)
    {
        if (succeed) {
            std::lock_guard lock(m_lock);
            for (auto const& asset : assets) {
                written.push_back(asset);
                m_listed.push_back(asset->libraryAsset());
            }
            setAssets(m_listed);
        }
        OsDispatchQueue::main()->async([completion, succeed] { completion(succeed, std::nullopt); });
    }
    std::mutex m_lock;
    std::vector<RDLibraryAsset> m_listed;
    std::vector<std::pair<std::vector<RDAssetRef>, RDBoolCompletion>> m_held;
};

// A source that holds books a test gives it, under any identifier.
class ImportTestBookSource : public RDLibraryDataSource {
public:
    static std::shared_ptr<ImportTestBookSource> create(std::string identifier)
    {
        return std::shared_ptr<ImportTestBookSource>(new ImportTestBookSource(std::move(identifier)));
    }
    void hold(std::vector<RDLibraryAsset> assets) { setAssets(std::move(assets)); }

private:
    explicit ImportTestBookSource(std::string identifier) : RDLibraryDataSource(std::move(identifier)) { }
};

inline std::filesystem::path ImportTestWriteEpub(std::filesystem::path const& folder, std::string const& name,
    std::string const& identifier = "urn:uuid:import-test-1", std::string const& title = "Test Book")
{
    OsTestEpubBuilder builder;
    builder.setMetadata("<dc:title>" + title + "</dc:title><dc:creator>Ann Author</dc:creator><dc:language>en</dc:language>"
        "<dc:identifier id=\"bookid\">" + identifier + "</dc:identifier>");
    auto path = folder / name;
    builder.writeZip(path);
    return path;
}
