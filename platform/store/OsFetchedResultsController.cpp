#include "OsFetchedResultsController.h"

#include "OsEntityDescription.h"
#include "OsLog.h"
#include "OsManagedObject.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectContextPrivate.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_set>

namespace OsFetchedResultsControllerDetail {

std::string textOf(OsValue const& value)
{
    switch (value.kind()) {
    case OsValue::Kind::Null: return {};
    case OsValue::Kind::String: return value.stringValue();
    case OsValue::Kind::Bool: return value.boolValue() ? "1" : "0";
    case OsValue::Kind::Integer: return std::to_string(value.integerValue());
    case OsValue::Kind::Real: {
        char buffer[40];
        snprintf(buffer, sizeof buffer, "%g", value.realValue());
        return buffer;
    }
    case OsValue::Kind::Date: return value.dateValue().iso8601();
    default: return value.debugDescription();
    }
}

std::string firstKey(std::string const& keyPath)
{
    return keyPath.substr(0, keyPath.find('.'));
}

} // namespace OsFetchedResultsControllerDetail

std::shared_ptr<OsFetchedResultsController> OsFetchedResultsController::create(OsFetchRequest request, std::shared_ptr<OsManagedObjectContext> context,
    std::optional<std::string> sectionNameKeyPath, std::optional<std::string> cacheName)
{
    auto controller = std::shared_ptr<OsFetchedResultsController>(new OsFetchedResultsController);
    controller->m_request = std::move(request);
    controller->m_context = std::move(context);
    controller->m_sectionNameKeyPath = std::move(sectionNameKeyPath);
    controller->m_cacheName = std::move(cacheName);
    return controller;
}

OsFetchedResultsController::~OsFetchedResultsController()
{
    if (m_observer)
        OsManagedObjectContext::removeObserver(m_observer);
    if (m_observingEntity && m_context) {
        auto& observed = m_context->impl().observedEntities;
        auto found = observed.find(m_request.entityName());
        if (found != observed.end() && --found->second <= 0)
            observed.erase(found);
    }
}

OsStatus OsFetchedResultsController::performFetch()
{
    if (!m_context)
        return OsError(OsPlatformError::InvalidArgument, "a fetched-results controller needs a context");
    auto objects = TRY(m_context->executeFetchRequest(m_request));
    m_objects = std::move(objects);
    rebuildSections();
    if (!m_observer) {
        std::weak_ptr<OsFetchedResultsController> weak = weakAs<OsFetchedResultsController>();
        m_observer = OsManagedObjectContext::addObserver(OsManagedObjectContextObjectsDidChangeNotification, m_context,
            [weak](OsManagedObjectContextNotification const& notification) {
                if (auto controller = weak.lock())
                    controller->contextObjectsDidChange(notification);
            });
        m_context->impl().observedEntities[m_request.entityName()]++;
        m_observingEntity = true;
    }
    return {};
}

std::string OsFetchedResultsController::sectionNameFor(OsManagedObject const& object) const
{
    if (!m_sectionNameKeyPath)
        return {};
    return OsFetchedResultsControllerDetail::textOf(object.valueForKeyPath(*m_sectionNameKeyPath));
}

void OsFetchedResultsController::rebuildSections()
{
    m_sections.clear();
    m_indexPaths.clear();
    auto delegate = m_delegate.lock();
    for (auto const& object : m_objects) {
        std::string name = sectionNameFor(*object);
        if (m_sections.empty() || m_sections.back()->name() != name) {
            std::optional<std::string> title;
            if (delegate)
                title = delegate->controllerSectionIndexTitleForSectionName(*this, name);
            if (!title) {
                title = name.empty() ? std::string() : name.substr(0, 1);
                for (auto& c : *title)
                    c = char(toupper(static_cast<unsigned char>(c)));
            }
            m_sections.push_back(std::make_shared<OsFetchedResultsSectionInfo>(name, *title));
        }
        auto& section = *m_sections.back();
        m_indexPaths[object.get()] = { int64_t(m_sections.size() - 1), int64_t(section.m_objects.size()) };
        section.m_objects.push_back(object);
    }
}

std::shared_ptr<OsManagedObject> OsFetchedResultsController::objectAtIndexPath(OsIndexPath const& path) const
{
    if (path.section < 0 || size_t(path.section) >= m_sections.size())
        return nullptr;
    auto const& objects = m_sections[size_t(path.section)]->objects();
    if (path.item < 0 || size_t(path.item) >= objects.size())
        return nullptr;
    return objects[size_t(path.item)];
}

std::optional<OsIndexPath> OsFetchedResultsController::indexPathForObject(std::shared_ptr<OsManagedObject> const& object) const
{
    auto found = m_indexPaths.find(object.get());
    if (found == m_indexPaths.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> OsFetchedResultsController::sectionIndexTitles() const
{
    std::vector<std::string> titles;
    for (auto const& section : m_sections) {
        if (!section->indexTitle().empty() && std::find(titles.begin(), titles.end(), section->indexTitle()) == titles.end())
            titles.push_back(section->indexTitle());
    }
    return titles;
}

void OsFetchedResultsController::contextObjectsDidChange(OsManagedObjectContextNotification const& notification)
{
    using namespace OsFetchedResultsControllerDetail;
    auto delegate = m_delegate.lock();
    if (!delegate || notification.invalidatedAllObjects)
        return;
    auto const& entityName = m_request.entityName();
    auto ofEntity = [&](std::shared_ptr<OsManagedObject> const& object) { return object && object->entity().name() == entityName; };

    std::unordered_set<OsManagedObject const*> deleted;
    for (auto const& object : notification.deletedObjects) {
        if (ofEntity(object))
            deleted.insert(object.get());
    }
    std::vector<std::shared_ptr<OsManagedObject>> candidates;
    std::unordered_map<OsManagedObject const*, std::vector<std::string>> updatedKeys;
    for (auto const& list : { &notification.insertedObjects, &notification.updatedObjects, &notification.refreshedObjects }) {
        for (auto const& object : *list) {
            if (!ofEntity(object))
                continue;
            if (list != &notification.insertedObjects) {
                auto keys = notification.changedKeys.find(object->objectID());
                updatedKeys[object.get()] = keys == notification.changedKeys.end() ? std::vector<std::string>() : keys->second;
            }
            candidates.push_back(object);
        }
    }
    if (deleted.empty() && candidates.empty())
        return;

    auto const& predicate = m_request.predicate();
    std::unordered_set<OsManagedObject const*> present;
    std::vector<std::shared_ptr<OsManagedObject>> objects;
    for (auto const& object : m_objects) {
        if (deleted.count(object.get()) || object->isDeleted() || !object->managedObjectContext())
            continue;
        if (updatedKeys.count(object.get()) && predicate && !predicate->evaluateWithObject(*object))
            continue;
        present.insert(object.get());
        objects.push_back(object);
    }
    for (auto const& object : candidates) {
        if (present.count(object.get()) || object->isDeleted() || deleted.count(object.get()) || !object->managedObjectContext())
            continue;
        if (predicate && !predicate->evaluateWithObject(*object))
            continue;
        present.insert(object.get());
        objects.push_back(object);
    }
    if (!m_request.sortDescriptors().empty())
        OsSortObjects(objects, m_request.sortDescriptors());

    auto oldObjects = std::move(m_objects);
    auto oldSections = std::move(m_sections);
    auto oldPaths = std::move(m_indexPaths);
    m_objects = std::move(objects);
    rebuildSections();

    std::set<std::string> sortKeys;
    for (auto const& descriptor : m_request.sortDescriptors())
        sortKeys.insert(firstKey(descriptor.key()));
    if (m_sectionNameKeyPath)
        sortKeys.insert(firstKey(*m_sectionNameKeyPath));

    // Order of the objects that stay, before and after.
    std::unordered_map<OsManagedObject const*, size_t> oldRank, newRank;
    for (auto const& object : oldObjects) {
        if (m_indexPaths.count(object.get()))
            oldRank.emplace(object.get(), oldRank.size());
    }
    for (auto const& object : m_objects) {
        if (oldPaths.count(object.get()))
            newRank.emplace(object.get(), newRank.size());
    }

    struct Change {
        std::shared_ptr<OsManagedObject> object;
        std::optional<OsIndexPath> from, to;
        OsFetchedResultsChangeType type;
    };
    std::vector<Change> deletions, insertions, moves, updates;
    for (auto const& object : oldObjects) {
        if (!m_indexPaths.count(object.get()))
            deletions.push_back({ object, oldPaths[object.get()], std::nullopt, OsFetchedResultsChangeType::Delete });
    }
    for (auto const& object : m_objects) {
        auto newPath = m_indexPaths[object.get()];
        auto old = oldPaths.find(object.get());
        if (old == oldPaths.end()) {
            insertions.push_back({ object, std::nullopt, newPath, OsFetchedResultsChangeType::Insert });
            continue;
        }
        auto keys = updatedKeys.find(object.get());
        if (keys == updatedKeys.end())
            continue;
        bool sortKeyChanged = keys->second.empty();
        for (auto const& key : keys->second)
            sortKeyChanged = sortKeyChanged || sortKeys.count(key);
        bool sectionChanged = oldSections[size_t(old->second.section)]->name() != m_sections[size_t(newPath.section)]->name();
        bool moved = sectionChanged || (sortKeyChanged && oldRank[object.get()] != newRank[object.get()]);
        if (moved)
            moves.push_back({ object, old->second, newPath, OsFetchedResultsChangeType::Move });
        else
            updates.push_back({ object, old->second, newPath, OsFetchedResultsChangeType::Update });
    }

    std::set<std::string> oldNames, newNames;
    for (auto const& section : oldSections)
        oldNames.insert(section->name());
    for (auto const& section : m_sections)
        newNames.insert(section->name());
    bool sectionsChanged = oldNames != newNames;
    if (deletions.empty() && insertions.empty() && moves.empty() && updates.empty() && !sectionsChanged)
        return;

    delegate->controllerWillChangeContent(*this);
    for (size_t i = 0; i < oldSections.size(); ++i) {
        if (!newNames.count(oldSections[i]->name()))
            delegate->controllerDidChangeSection(*this, *oldSections[i], int64_t(i), OsFetchedResultsChangeType::Delete);
    }
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (!oldNames.count(m_sections[i]->name()))
            delegate->controllerDidChangeSection(*this, *m_sections[i], int64_t(i), OsFetchedResultsChangeType::Insert);
    }
    for (auto const& list : { &deletions, &insertions, &moves, &updates }) {
        for (auto const& change : *list)
            delegate->controllerDidChangeObject(*this, change.object, change.from, change.type, change.to);
    }
    delegate->controllerDidChangeContent(*this);
}
