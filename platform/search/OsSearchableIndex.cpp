#include "OsSearchableIndex.h"

#include "OsDeviceFolder.h"
#include "OsJSON.h"
#include "OsStoreDatabase.h"

#include <sqlite3.h>

namespace OsSearchableIndexDetail {
OsArray strings(std::vector<std::string> const& values)
{
    OsArray array;
    for (auto const& value : values)
        array.push_back(OsValue(value));
    return array;
}

std::vector<std::string> strings(OsValue const* value)
{
    std::vector<std::string> result;
    if (value)
        if (auto const* array = value->ifArray())
            for (auto const& element : *array)
                if (auto const* text = element.ifString())
                    result.push_back(*text);
    return result;
}

void put(OsDictionary& dictionary, char const* key, std::optional<std::string> const& value)
{
    if (value)
        dictionary.set(key, OsValue(*value));
}

std::optional<std::string> text(OsDictionary const& dictionary, char const* key)
{
    auto const* value = dictionary.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

std::optional<OsDate> date(OsDictionary const& dictionary, char const* key)
{
    auto const* value = dictionary.find(key);
    if (!value || !value->isNumber())
        return std::nullopt;
    return OsDate::fromTimeIntervalSince1970(value->realValue());
}

std::string joined(std::vector<std::string> const& values)
{
    std::string text;
    for (auto const& value : values)
        text += (text.empty() ? "" : " ") + value;
    return text;
}

bool isWordByte(unsigned char c)
{
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}

void OsSearchableItemAttributeSet::setValueForCustomKey(std::optional<std::string> value, OsSearchableItemAttributeKey const& key)
{
    bool known = false;
    for (auto const& existing : customKeys)
        known = known || existing.name == key.name;
    if (!known)
        customKeys.push_back(key);
    customValues[key.name] = std::move(value);
}

std::optional<std::string> OsSearchableItemAttributeSet::valueForCustomKey(std::string const& name) const
{
    auto found = customValues.find(name);
    return found == customValues.end() ? std::nullopt : found->second;
}

OsDictionary OsSearchableItemAttributeSet::dictionary() const
{
    using namespace OsSearchableIndexDetail;
    OsDictionary d;
    d.set("contentType", OsValue(contentType));
    if (fileSize)
        d.set("fileSize", OsValue(*fileSize));
    d.set("providerDataTypes", strings(providerDataTypes));
    d.set("providerFileTypes", strings(providerFileTypes));
    put(d, "title", title);
    put(d, "displayName", displayName);
    if (lastUsedDate)
        d.set("lastUsedDate", OsValue(lastUsedDate->timeIntervalSince1970()));
    if (addedDate)
        d.set("addedDate", OsValue(addedDate->timeIntervalSince1970()));
    d.set("languages", strings(languages));
    d.set("contributors", strings(contributors));
    put(d, "identifier", identifier);
    put(d, "relatedUniqueIdentifier", relatedUniqueIdentifier);
    put(d, "genre", genre);
    if (contentRating)
        d.set("contentRating", OsValue(*contentRating));
    put(d, "containerOrder", containerOrder);
    put(d, "containerTitle", containerTitle);
    put(d, "containerDisplayName", containerDisplayName);
    put(d, "containerIdentifier", containerIdentifier);
    put(d, "ulvetID", ulvetID);
    put(d, "contentDescription", contentDescription);
    put(d, "thumbnailURL", thumbnailURL);
    OsArray keys;
    for (auto const& key : customKeys)
        keys.push_back(OsValue(OsDictionary { { "name", key.name }, { "searchable", key.searchable }, { "searchableByDefault", key.searchableByDefault },
            { "unique", key.unique }, { "multiValued", key.multiValued } }));
    d.set("customKeys", keys);
    OsDictionary values;
    for (auto const& [name, value] : customValues)
        values.set(name, value ? OsValue(*value) : OsValue());
    d.set("customValues", values);
    return d;
}

OsSearchableItemAttributeSet OsSearchableItemAttributeSet::fromDictionary(OsDictionary const& d)
{
    using namespace OsSearchableIndexDetail;
    OsSearchableItemAttributeSet set;
    set.contentType = text(d, "contentType").value_or("");
    if (auto const* size = d.find("fileSize"); size && size->isNumber())
        set.fileSize = size->realValue();
    set.providerDataTypes = strings(d.find("providerDataTypes"));
    set.providerFileTypes = strings(d.find("providerFileTypes"));
    set.title = text(d, "title");
    set.displayName = text(d, "displayName");
    set.lastUsedDate = date(d, "lastUsedDate");
    set.addedDate = date(d, "addedDate");
    set.languages = strings(d.find("languages"));
    set.contributors = strings(d.find("contributors"));
    set.identifier = text(d, "identifier");
    set.relatedUniqueIdentifier = text(d, "relatedUniqueIdentifier");
    set.genre = text(d, "genre");
    if (auto const* rating = d.find("contentRating"); rating && rating->isNumber())
        set.contentRating = rating->integerValue();
    set.containerOrder = text(d, "containerOrder");
    set.containerTitle = text(d, "containerTitle");
    set.containerDisplayName = text(d, "containerDisplayName");
    set.containerIdentifier = text(d, "containerIdentifier");
    set.ulvetID = text(d, "ulvetID");
    set.contentDescription = text(d, "contentDescription");
    set.thumbnailURL = text(d, "thumbnailURL");
    if (auto const* keys = d.find("customKeys"))
        if (auto const* array = keys->ifArray())
            for (auto const& element : *array)
                if (auto const* key = element.ifDictionary())
                    set.customKeys.push_back({ text(*key, "name").value_or(""), (*key)["searchable"].boolValue(),
                        (*key)["searchableByDefault"].boolValue(), (*key)["unique"].boolValue(), (*key)["multiValued"].boolValue() });
    if (auto const* values = d.find("customValues"))
        if (auto const* dictionary = values->ifDictionary())
            for (auto const& name : dictionary->keys())
                set.customValues[name] = text(*dictionary, name.c_str());
    return set;
}

bool OsSearchableIndex::isIndexingAvailable()
{
    return sqlite3_compileoption_used("ENABLE_FTS5") != 0;
}

std::string OsSearchableIndex::defaultFolder()
{
    return OsDeviceFolder::libraryPath() + "/SearchIndex";
}

OsResult<std::shared_ptr<OsSearchableIndex>> OsSearchableIndex::open(std::string const& name, std::string folder)
{
    if (!OsDeviceFolder::isSafePathComponent(name))
        return OsError(OsPlatformError::InvalidArgument, "index name is not one path component: " + name);
    if (!isIndexingAvailable())
        return OsError(OsPlatformError::Unsupported, "full-text search is not available");
    if (folder.empty())
        folder = defaultFolder();
    TRY(OsDeviceFolder::ensureFolder(folder));
    auto index = std::shared_ptr<OsSearchableIndex>(new OsSearchableIndex);
    index->m_name = name;
    index->m_path = folder + "/" + name + ".sqlite";
    index->m_queue = OsDispatchQueue::createSerial("OsSearchableIndex." + name, OsQoSClass::Utility);
    index->m_database = TRY(OsStoreDatabase::open(index->m_path, {}));
    TRY(index->setUpSchema());
    return index;
}

OsSearchableIndex::~OsSearchableIndex()
{
    if (m_database && m_database->inTransaction())
        m_database->rollback();
}

OsStatus OsSearchableIndex::setUpSchema()
{
    return m_database->execute(
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS items(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, domain TEXT NOT NULL DEFAULT '', "
        "added REAL, attributes TEXT NOT NULL);"
        "CREATE VIRTUAL TABLE IF NOT EXISTS items_text USING fts5(title, displayName, contributors, genre, containerTitle, "
        "contentDescription, tokenize = 'unicode61 remove_diacritics 2');"
        "CREATE TABLE IF NOT EXISTS client_state(id INTEGER PRIMARY KEY CHECK (id = 1), data BLOB);"
        "CREATE TABLE IF NOT EXISTS client_state_set(member TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID;");
}

OsStatus OsSearchableIndex::remove(std::string const& uniqueIdentifier)
{
    auto* find = TRY(m_database->prepare("SELECT id FROM items WHERE uid = ?"));
    find->bind(1, OsValue(uniqueIdentifier));
    if (!TRY(find->step()))
        return {};
    int64_t id = find->integer(0);
    find->reset();
    auto* text = TRY(m_database->prepare("DELETE FROM items_text WHERE rowid = ?"));
    text->bindInteger(1, id);
    TRY(text->run());
    auto* item = TRY(m_database->prepare("DELETE FROM items WHERE id = ?"));
    item->bindInteger(1, id);
    return item->run();
}

OsStatus OsSearchableIndex::put(OsSearchableItem const& item)
{
    using namespace OsSearchableIndexDetail;
    if (item.uniqueIdentifier.empty())
        return OsError(OsPlatformError::InvalidArgument, "searchable item without identifier");
    TRY(remove(item.uniqueIdentifier));
    auto const& set = item.attributeSet;
    auto json = TRY(OsJSONSerialize(OsValue(set.dictionary())));
    auto* insert = TRY(m_database->prepare("INSERT INTO items(uid, domain, added, attributes) VALUES (?, ?, ?, ?)"));
    insert->bind(1, OsValue(item.uniqueIdentifier));
    insert->bind(2, OsValue(item.domainIdentifier));
    if (set.addedDate)
        insert->bind(3, OsValue(set.addedDate->timeIntervalSince1970()));
    else
        insert->bindNull(3);
    insert->bind(4, OsValue(json));
    TRY(insert->run());
    int64_t id = sqlite3_last_insert_rowid(m_database->handle());
    auto* text = TRY(m_database->prepare(
        "INSERT INTO items_text(rowid, title, displayName, contributors, genre, containerTitle, contentDescription) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    text->bindInteger(1, id);
    text->bind(2, OsValue(set.title.value_or("")));
    text->bind(3, OsValue(set.displayName.value_or("")));
    text->bind(4, OsValue(joined(set.contributors)));
    text->bind(5, OsValue(set.genre.value_or("")));
    text->bind(6, OsValue(set.containerTitle.value_or("")));
    text->bind(7, OsValue(set.contentDescription.value_or("")));
    return text->run();
}

void OsSearchableIndex::runWrite(std::function<OsStatus()> work, Completion completion)
{
    m_queue->async([self = std::static_pointer_cast<OsSearchableIndex>(shared_from_this()), work = std::move(work), completion = std::move(completion)] {
        std::optional<OsError> error;
        if (self->m_batchOpen) {
            // Inside a batch every write joins the batch's transaction.
            if (auto status = work(); !status) {
                error = status.error();
                if (!self->m_batchError)
                    self->m_batchError = error;
            }
        } else {
            auto status = self->m_database->begin(true);
            if (status)
                status = work();
            if (status)
                status = self->m_database->commit();
            if (!status) {
                self->m_database->rollback();
                error = status.error();
            }
        }
        if (completion)
            completion(error);
    });
}

void OsSearchableIndex::indexSearchableItems(std::vector<OsSearchableItem> items, Completion completion)
{
    runWrite([this, items = std::move(items)]() -> OsStatus {
        for (auto const& item : items)
            TRY(put(item));
        return {};
    }, std::move(completion));
}

void OsSearchableIndex::deleteSearchableItemsWithIdentifiers(std::vector<std::string> identifiers, Completion completion)
{
    runWrite([this, identifiers = std::move(identifiers)]() -> OsStatus {
        for (auto const& identifier : identifiers)
            TRY(remove(identifier));
        return {};
    }, std::move(completion));
}

void OsSearchableIndex::deleteAllSearchableItems(Completion completion)
{
    runWrite([this]() -> OsStatus {
        return m_database->execute("DELETE FROM items; DELETE FROM items_text; DELETE FROM client_state; DELETE FROM client_state_set;");
    }, std::move(completion));
}

void OsSearchableIndex::willModifySearchableItemsWithIdentifiers(std::vector<std::string>, Completion completion)
{
    m_queue->async([completion = std::move(completion)] {
        if (completion)
            completion(std::nullopt);
    });
}

void OsSearchableIndex::beginIndexBatch()
{
    m_queue->async([self = std::static_pointer_cast<OsSearchableIndex>(shared_from_this())] {
        if (self->m_batchOpen)
            return;
        self->m_batchError.reset();
        if (auto status = self->m_database->begin(true); !status) {
            self->m_batchError = status.error();
            return;
        }
        self->m_batchOpen = true;
    });
}

void OsSearchableIndex::endIndexBatchWithClientState(OsData clientState, Completion completion)
{
    endIndexBatchWithClientState(std::move(clientState), ClientStateSetChange {}, std::move(completion));
}

OsStatus OsSearchableIndex::applyClientStateSetChange(ClientStateSetChange const& change)
{
    if (change.replace)
        TRY(m_database->execute("DELETE FROM client_state_set;"));
    for (auto const& member : change.removed) {
        auto* statement = TRY(m_database->prepare("DELETE FROM client_state_set WHERE member = ?"));
        statement->bind(1, OsValue(member));
        TRY(statement->run());
    }
    for (auto const& member : change.added) {
        auto* statement = TRY(m_database->prepare("INSERT OR IGNORE INTO client_state_set(member) VALUES (?)"));
        statement->bind(1, OsValue(member));
        TRY(statement->run());
    }
    return {};
}

void OsSearchableIndex::fetchLastClientStateSet(std::function<void(std::vector<std::string>, std::optional<OsError>)> completion)
{
    m_queue->async([self = std::static_pointer_cast<OsSearchableIndex>(shared_from_this()), completion = std::move(completion)] {
        auto members = [&]() -> OsResult<std::vector<std::string>> {
            std::vector<std::string> found;
            auto* statement = TRY(self->m_database->prepare("SELECT member FROM client_state_set ORDER BY member"));
            while (TRY(statement->step()))
                found.push_back(statement->text(0));
            return found;
        }();
        if (!completion)
            return;
        if (!members)
            completion({}, members.error());
        else
            completion(std::move(*members), std::nullopt);
    });
}

void OsSearchableIndex::endIndexBatchWithClientState(OsData clientState, ClientStateSetChange change, Completion completion)
{
    m_queue->async([self = std::static_pointer_cast<OsSearchableIndex>(shared_from_this()), clientState = std::move(clientState),
                       change = std::move(change), completion = std::move(completion)] {
        std::optional<OsError> error = self->m_batchError;
        if (!self->m_batchOpen) {
            if (!error)
                error = OsError(OsPlatformError::InvalidArgument, "no index batch is open");
        } else if (!error) {
            OsStatus status = [&]() -> OsStatus {
                auto* statement = TRY(self->m_database->prepare("INSERT OR REPLACE INTO client_state(id, data) VALUES (1, ?)"));
                statement->bind(1, OsValue(clientState));
                TRY(statement->run());
                TRY(self->applyClientStateSetChange(change));
                return self->m_database->commit();
            }();
            if (!status)
                error = status.error();
        }
        // A batch with a failed write keeps nothing, client state included.
        if (error && self->m_database->inTransaction())
            self->m_database->rollback();
        self->m_batchOpen = false;
        self->m_batchError.reset();
        if (completion)
            completion(error);
    });
}

void OsSearchableIndex::fetchLastClientState(std::function<void(std::optional<OsData>, std::optional<OsError>)> completion)
{
    m_queue->async([self = std::static_pointer_cast<OsSearchableIndex>(shared_from_this()), completion = std::move(completion)] {
        auto state = [&]() -> OsResult<std::optional<OsData>> {
            auto* statement = TRY(self->m_database->prepare("SELECT data FROM client_state WHERE id = 1"));
            if (!TRY(statement->step()) || statement->isNull(0))
                return std::optional<OsData>();
            return std::optional<OsData>(statement->blob(0));
        }();
        if (!completion)
            return;
        if (!state)
            completion(std::nullopt, state.error());
        else
            completion(*state, std::nullopt);
    });
}

std::string OsSearchableIndex::fullTextQueryForTerm(std::string const& term)
{
    using OsSearchableIndexDetail::isWordByte;
    std::string query;
    size_t i = 0;
    while (i < term.size()) {
        while (i < term.size() && (term[i] == ' ' || term[i] == '\t' || term[i] == '\n' || term[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < term.size() && !(term[i] == ' ' || term[i] == '\t' || term[i] == '\n' || term[i] == '\r'))
            ++i;
        std::string word = term.substr(start, i - start);
        bool hasWord = false;
        for (unsigned char c : word)
            hasWord = hasWord || isWordByte(c);
        if (!hasWord)
            continue;
        // A quoted string is plain text to the query parser; its quotes are doubled.
        std::string quoted = "\"";
        for (char c : word) {
            if (c == '"')
                quoted += "\"\"";
            else if (c != '\0')
                quoted += c;
        }
        quoted += "\"*";
        query += (query.empty() ? "" : " ") + quoted;
    }
    return query;
}

std::string OsSearchableIndex::likePatternForTerm(std::string const& term)
{
    std::string pattern = "%";
    for (char c : term) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

OsResult<std::vector<OsSearchableItem>> OsSearchableIndex::searchItems(std::string const& term, int64_t limit)
{
    OsResult<std::vector<OsSearchableItem>> result = std::vector<OsSearchableItem> {};
    m_queue->sync([&] {
        result = [&]() -> OsResult<std::vector<OsSearchableItem>> {
            std::vector<OsSearchableItem> items;
            auto query = fullTextQueryForTerm(term);
            OsStoreDatabase::Statement* statement = nullptr;
            if (!query.empty()) {
                statement = TRY(m_database->prepare("SELECT items.uid, items.domain, items.attributes FROM items_text "
                                                    "JOIN items ON items.id = items_text.rowid WHERE items_text MATCH ? ORDER BY rank LIMIT ?"));
                statement->bind(1, OsValue(query));
            } else {
                // A term of signs only: matched literally inside titles and contributors.
                bool blank = term.find_first_not_of(" \t\r\n") == std::string::npos;
                if (blank)
                    return items;
                statement = TRY(m_database->prepare("SELECT items.uid, items.domain, items.attributes FROM items_text "
                                                    "JOIN items ON items.id = items_text.rowid WHERE items_text.title LIKE ?1 ESCAPE '\\' "
                                                    "OR items_text.contributors LIKE ?1 ESCAPE '\\' ORDER BY items.id LIMIT ?2"));
                statement->bind(1, OsValue(likePatternForTerm(term)));
            }
            statement->bindInteger(2, limit > 0 ? limit : -1);
            while (TRY(statement->step())) {
                OsSearchableItem item;
                item.uniqueIdentifier = statement->text(0);
                item.domainIdentifier = statement->text(1);
                auto parsed = OsJSONParse(statement->text(2));
                if (parsed && parsed->isDictionary())
                    item.attributeSet = OsSearchableItemAttributeSet::fromDictionary(parsed->dictionaryValue());
                items.push_back(std::move(item));
            }
            statement->reset();
            return items;
        }();
    });
    return result;
}

OsResult<std::optional<OsSearchableItem>> OsSearchableIndex::itemWithIdentifier(std::string const& uniqueIdentifier)
{
    OsResult<std::optional<OsSearchableItem>> result = std::optional<OsSearchableItem> {};
    m_queue->sync([&] {
        result = [&]() -> OsResult<std::optional<OsSearchableItem>> {
            auto* statement = TRY(m_database->prepare("SELECT uid, domain, attributes FROM items WHERE uid = ?"));
            statement->bind(1, OsValue(uniqueIdentifier));
            if (!TRY(statement->step()))
                return std::optional<OsSearchableItem>();
            OsSearchableItem item;
            item.uniqueIdentifier = statement->text(0);
            item.domainIdentifier = statement->text(1);
            auto parsed = OsJSONParse(statement->text(2));
            statement->reset();
            if (parsed && parsed->isDictionary())
                item.attributeSet = OsSearchableItemAttributeSet::fromDictionary(parsed->dictionaryValue());
            return std::optional<OsSearchableItem>(std::move(item));
        }();
    });
    return result;
}

OsResult<int64_t> OsSearchableIndex::itemCount()
{
    OsResult<int64_t> result = int64_t(0);
    m_queue->sync([&] {
        result = [&]() -> OsResult<int64_t> {
            auto* statement = TRY(m_database->prepare("SELECT count(*) FROM items"));
            TRY(statement->step());
            int64_t count = statement->integer(0);
            statement->reset();
            return count;
        }();
    });
    return result;
}

OsResult<std::vector<std::string>> OsSearchableIndex::allIdentifiers()
{
    OsResult<std::vector<std::string>> result = std::vector<std::string> {};
    m_queue->sync([&] {
        result = [&]() -> OsResult<std::vector<std::string>> {
            std::vector<std::string> identifiers;
            auto* statement = TRY(m_database->prepare("SELECT uid FROM items ORDER BY id"));
            while (TRY(statement->step()))
                identifiers.push_back(statement->text(0));
            return identifiers;
        }();
    });
    return result;
}

void OsSearchableIndex::waitUntilIdle()
{
    m_queue->sync([] { });
}
