#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MWUIDynamicArray;

// One batch of index changes of a dynamic array, in the order they were
// given: deletes and updates name old indexes, inserts new ones.
struct MWUIDynamicArrayUpdate {
    enum class Kind { Insert, Delete, Update, Move };
    Kind kind;
    int64_t index;
    int64_t newIndex;
    bool operator==(MWUIDynamicArrayUpdate const&) const = default;
};

class MWUIDynamicArrayBatchUpdater {
public:
    void insertItemAtIndex(int64_t index) { m_updates.push_back({ MWUIDynamicArrayUpdate::Kind::Insert, index, index }); }
    void deleteItemAtIndex(int64_t index) { m_updates.push_back({ MWUIDynamicArrayUpdate::Kind::Delete, index, index }); }
    void updateItemAtIndex(int64_t index) { m_updates.push_back({ MWUIDynamicArrayUpdate::Kind::Update, index, index }); }
    void moveItemFromIndex(int64_t from, int64_t to) { m_updates.push_back({ MWUIDynamicArrayUpdate::Kind::Move, from, to }); }
    std::vector<MWUIDynamicArrayUpdate> const& updates() const { return m_updates; }

private:
    std::vector<MWUIDynamicArrayUpdate> m_updates;
};

// Feeds a dynamic array: a new content, with or without the batch of
// changes that leads from the old content to it.
class MWUIDynamicArrayDataProvider {
public:
    explicit MWUIDynamicArrayDataProvider(std::weak_ptr<MWUIDynamicArray> array) : m_array(std::move(array)) { }
    void updateArray(OsArray array);
    void updateArray(OsArray array, std::function<void(MWUIDynamicArrayBatchUpdater&)> const& batchUpdatesBlock);

private:
    std::weak_ptr<MWUIDynamicArray> m_array;
};

// An observable array of the store UI that scripts bind to. Options:
// "uniqueId" (the key that identifies an element), "updateType",
// "debugName".
class MWUIDynamicArray : public OsObject {
public:
    struct Change {
        OsArray array;
        // Empty for a whole-content replacement.
        std::vector<MWUIDynamicArrayUpdate> updates;
        bool batched { false };
    };
    using Observer = std::function<void(Change const&)>;

    static std::shared_ptr<MWUIDynamicArray> create(OsArray array, OsDictionary options);

    OsArray array() const;
    OsDictionary const& options() const { return m_options; }
    std::string debugName() const;
    std::shared_ptr<MWUIDynamicArrayDataProvider> dataProvider();
    void updateArray(OsArray array);
    void addObserver(Observer observer);

    std::string className() const override { return "MWUIDynamicArray"; }

private:
    friend class MWUIDynamicArrayDataProvider;
    MWUIDynamicArray() = default;
    void apply(OsArray array, std::vector<MWUIDynamicArrayUpdate> updates, bool batched);

    mutable std::mutex m_lock;
    OsArray m_array;
    OsDictionary m_options;
    std::vector<Observer> m_observers;
};
