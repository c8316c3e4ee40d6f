#pragma once

#include "CurrentLocationPersisting.h"
#include "OsFetchedResultsControllerDelegate.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsPublished.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class BookEntityType;
class BookProviding;
class OsFetchedResultsController;
class OsManagedObjectContext;
class PLAnnotation;
class PLAnnotationModifying;

// The reading position of an open book, kept as the book's global
// annotation in the user's annotation store: page locations and CFIs are
// written with the reading progress, and whatever the store holds (from this
// reader, elsewhere in the program or another device) is published.
class CurrentLocationPersistenceService : public OsObject,
                                          public CurrentLocationPersisting,
                                          public OsFetchedResultsControllerDelegate {
public:
    static std::shared_ptr<CurrentLocationPersistenceService> create(std::shared_ptr<OsManagedObjectContext>, std::shared_ptr<BookProviding>,
        std::shared_ptr<PLAnnotationModifying>);

    // Reads the record and follows its changes, on the context's queue.
    void start();

    std::shared_ptr<PersistedLocationEntity> persistedLocation() const override { return m_persistedLocation.value(); }
    OsPublisher<std::shared_ptr<PersistedLocationEntity>> currentPersistedLocationPublisher() const override { return m_persistedLocation.publisher(); }
    void update(std::string const& cfiLocation, std::optional<float> progress, OsDate date, bool avoidSync) override;
    void update(PageLocation const&, std::optional<float> progress, OsDate date) override;
    void bookHasClosed() override { m_bookInstanceHasClosed = true; }

    std::optional<std::string> lastSynchronizedLocation() const;
    std::shared_ptr<OsFetchedResultsController> annotationFRC() const;

    void controllerDidChangeObject(OsFetchedResultsController&, std::shared_ptr<OsManagedObject> const&, std::optional<OsIndexPath>,
        OsFetchedResultsChangeType, std::optional<OsIndexPath>) override;

    // The page-location form of the plug-in readers, as a binary property
    // list; none when it cannot be made or read.
    static std::optional<OsData> encodeUserData(PageLocation const&);
    static std::optional<PageLocation> decodeUserData(std::optional<OsData> const&);
    // None for a record that lacks what an entity needs.
    static std::shared_ptr<PersistedLocationEntity> entity(PLAnnotation const&);
    static std::string describe(PersistedLocationEntity const&);

    std::string className() const override { return "CurrentLocationPersistenceService"; }

private:
    CurrentLocationPersistenceService(std::shared_ptr<OsManagedObjectContext>, std::shared_ptr<BookEntityType>, std::shared_ptr<PLAnnotationModifying>);
    using ChangeStep = std::function<bool(PLAnnotation&)>;
    void modify(std::optional<float> progress, OsDate date, ChangeStep);
    void setLastSynchronizedLocation(std::optional<std::string>);
    std::string sessionID() const;

    std::shared_ptr<OsManagedObjectContext> m_annotationMOC;
    std::shared_ptr<BookEntityType> m_bookEntity;
    std::shared_ptr<OsFetchedResultsController> m_annotationFRC;
    std::shared_ptr<PLAnnotationModifying> m_annotationModifier;
    // Written from the context's queue and from the modifier's transaction.
    mutable std::mutex m_lock;
    std::optional<std::string> m_lastSynchronizedLocation;
    std::atomic<bool> m_bookInstanceHasClosed { false };
    OsPublished<std::shared_ptr<PersistedLocationEntity>> m_persistedLocation;
};
