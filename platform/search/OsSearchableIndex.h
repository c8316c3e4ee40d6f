#pragma once

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsStoreDatabase;

// A custom attribute of searchable items, with how the index treats it.
struct OsSearchableItemAttributeKey {
    std::string name;
    bool searchable { false };
    bool searchableByDefault { false };
    bool unique { false };
    bool multiValued { false };
    bool operator==(OsSearchableItemAttributeKey const&) const = default;
};

// What the system search knows of one item.
struct OsSearchableItemAttributeSet {
    std::string contentType;
    std::optional<double> fileSize;
    std::vector<std::string> providerDataTypes;
    std::vector<std::string> providerFileTypes;
    std::optional<std::string> title;
    std::optional<std::string> displayName;
    std::optional<OsDate> lastUsedDate;
    std::optional<OsDate> addedDate;
    std::vector<std::string> languages;
    std::vector<std::string> contributors;
    std::optional<std::string> identifier;
    std::optional<std::string> relatedUniqueIdentifier;
    std::optional<std::string> genre;
    std::optional<int64_t> contentRating;
    std::optional<std::string> containerOrder;
    std::optional<std::string> containerTitle;
    std::optional<std::string> containerDisplayName;
    std::optional<std::string> containerIdentifier;
    std::optional<std::string> ulvetID;
    std::optional<std::string> contentDescription;
    std::optional<std::string> thumbnailURL;
    // Custom keys: a key may be set to no value.
    std::vector<OsSearchableItemAttributeKey> customKeys;
    std::map<std::string, std::optional<std::string>> customValues;

    void setValueForCustomKey(std::optional<std::string> value, OsSearchableItemAttributeKey const& key);
    std::optional<std::string> valueForCustomKey(std::string const& name) const;

    OsDictionary dictionary() const;
    static OsSearchableItemAttributeSet fromDictionary(OsDictionary const&);
    bool operator==(OsSearchableItemAttributeSet const&) const = default;
};

struct OsSearchableItem {
    std::string uniqueIdentifier;
    std::string domainIdentifier;
    OsSearchableItemAttributeSet attributeSet;
    bool operator==(OsSearchableItem const&) const = default;
};

// The device's system search index: one SQLite database with a full-text
// (FTS5) table per named index, in the device folder. Writes are serialised
// on the index's own queue and complete there. A batch keeps its items and
// its client state in one transaction, so the stored client state never
// describes items that are not stored; a batch that is never ended (the
// process stopped) leaves nothing behind.
class OsSearchableIndex : public OsObject {
public:
    using Completion = std::function<void(std::optional<OsError>)>;

    static bool isIndexingAvailable();
    // The folder that holds the indexes (below the device's library folder).
    static std::string defaultFolder();
    // Opens or creates the index of that name; the name is one path component.
    static OsResult<std::shared_ptr<OsSearchableIndex>> open(std::string const& name, std::string folder = {});
    ~OsSearchableIndex() override;

    std::string const& name() const { return m_name; }
    std::string const& path() const { return m_path; }

    void indexSearchableItems(std::vector<OsSearchableItem> items, Completion completion = {});
    void deleteSearchableItemsWithIdentifiers(std::vector<std::string> identifiers, Completion completion = {});
    void deleteAllSearchableItems(Completion completion = {});
    // Announces a coming change of these items; nothing is stored.
    void willModifySearchableItemsWithIdentifiers(std::vector<std::string> identifiers, Completion completion = {});
    void beginIndexBatch();
    void endIndexBatchWithClientState(OsData clientState, Completion completion = {});
    // A set of strings kept beside the client state and changed in the same
    // transaction as the batch it ends, for a client whose state holds a long
    // list that changes a little per batch: each batch writes only the change.
    struct ClientStateSetChange {
        bool replace { false }; // every member goes before the change applies
        std::vector<std::string> added;
        std::vector<std::string> removed;
        bool isEmpty() const { return !replace && added.empty() && removed.empty(); }
    };
    void endIndexBatchWithClientState(OsData clientState, ClientStateSetChange change, Completion completion = {});
    void fetchLastClientState(std::function<void(std::optional<OsData>, std::optional<OsError>)> completion);
    // The client-state set as the last batch to end left it (sorted).
    void fetchLastClientStateSet(std::function<void(std::vector<std::string>, std::optional<OsError>)> completion);

    // Look-ups, from any thread (they wait for the writes queued before them).
    // A term is matched as text: each word is a prefix of a word of the
    // title, name, contributors, genre, series or description; query syntax
    // in the term has no effect.
    OsResult<std::vector<OsSearchableItem>> searchItems(std::string const& term, int64_t limit = 100);
    OsResult<std::optional<OsSearchableItem>> itemWithIdentifier(std::string const& uniqueIdentifier);
    OsResult<int64_t> itemCount();
    OsResult<std::vector<std::string>> allIdentifiers();

    // The full-text query of a user's term (empty when it has no word).
    static std::string fullTextQueryForTerm(std::string const& term);
    // A LIKE pattern that matches the term anywhere, with '\' as escape.
    static std::string likePatternForTerm(std::string const& term);

    // Waits for every write queued so far (tests, benchmarks).
    void waitUntilIdle();
    std::string className() const override { return "OsSearchableIndex"; }

private:
    OsSearchableIndex() = default;
    OsStatus setUpSchema();
    OsStatus put(OsSearchableItem const&);
    OsStatus remove(std::string const& uniqueIdentifier);
    OsStatus applyClientStateSetChange(ClientStateSetChange const&);
    void runWrite(std::function<OsStatus()> work, Completion completion);

    std::string m_name;
    std::string m_path;
    OsDispatchQueueRef m_queue;
    std::unique_ptr<OsStoreDatabase> m_database;
    bool m_batchOpen { false };
    std::optional<OsError> m_batchError;
};
