#include "CurrentLocationPersistenceService.h"

#include "BookEntity.h"
#include "BookEntityType.h"
#include "BookProviding.h"
#include "CFI.h"
#include "OsFetchRequest.h"
#include "OsFetchedResultsController.h"
#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"

namespace {

OsLog const& persistenceLog()
{
    static OsLog const log { "com.kestrane.Folira", "Folira/CurrentLocationController" };
    return log;
}

} // namespace

std::shared_ptr<CurrentLocationPersistenceService> CurrentLocationPersistenceService::create(std::shared_ptr<OsManagedObjectContext> context,
    std::shared_ptr<BookProviding> bookProvider, std::shared_ptr<PLAnnotationModifying> modifier)
{
    auto book = bookProvider ? bookProvider->bookEntity() : nullptr;
    return std::shared_ptr<CurrentLocationPersistenceService>(new CurrentLocationPersistenceService(std::move(context), std::move(book), std::move(modifier)));
}

CurrentLocationPersistenceService::CurrentLocationPersistenceService(std::shared_ptr<OsManagedObjectContext> context, std::shared_ptr<BookEntityType> book,
    std::shared_ptr<PLAnnotationModifying> modifier)
    : m_annotationMOC(std::move(context))
    , m_bookEntity(std::move(book))
    , m_annotationModifier(std::move(modifier))
    , m_persistedLocation(PersistedLocationEntity::create({}, m_bookEntity ? m_bookEntity->firstDocumentOrdinal() : 0, {},
          PageLocation(m_bookEntity ? m_bookEntity->firstDocumentOrdinal() : 0, 0), OsDate::distantPast(), 0, 0))
{
}

std::string CurrentLocationPersistenceService::sessionID() const
{
    return m_bookEntity ? m_bookEntity->sessionID() : std::string();
}

std::optional<std::string> CurrentLocationPersistenceService::lastSynchronizedLocation() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastSynchronizedLocation;
}

void CurrentLocationPersistenceService::setLastSynchronizedLocation(std::optional<std::string> location)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastSynchronizedLocation = std::move(location);
}

std::shared_ptr<OsFetchedResultsController> CurrentLocationPersistenceService::annotationFRC() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_annotationFRC;
}

std::string CurrentLocationPersistenceService::describe(PersistedLocationEntity const& entity)
{
    return "cfiLocation: " + redactedCFI(entity.location()) + " pageLocation:"
        + (entity.pageLocation() ? entity.pageLocation()->description() : std::string("nil")) + " modificationDate: "
        + std::to_string(entity.modificationDate().secondsSinceReferenceDate);
}

std::optional<OsData> CurrentLocationPersistenceService::encodeUserData(PageLocation const& page)
{
    OsDictionary location { { "class", OsValue("RDLocation") }, { "ordinal", OsValue(page.documentOrdinal) } };
    OsDictionary root { { "class", OsValue("RDPageLocation") }, { "pageOffset", OsValue(page.pageOffset) }, { "super", OsValue(location) } };
    auto data = OsPropertyListSerialize(OsValue(root), OsPropertyListFormat::Binary);
    if (!data) {
        persistenceLog().error("Exception encoding to plUserData: {}", data.error().localizedDescription());
        return std::nullopt;
    }
    return *data;
}

std::optional<PageLocation> CurrentLocationPersistenceService::decodeUserData(std::optional<OsData> const& data)
{
    if (!data || data->empty())
        return std::nullopt;
    auto parsed = OsPropertyListParse(*data);
    if (!parsed) {
        persistenceLog().error("Exception decoding plUserData: {}", parsed.error().localizedDescription());
        return std::nullopt;
    }
    auto const* root = parsed->ifDictionary();
    if (!root || (*root)["class"].stringValue() != "RDPageLocation" || !(*root)["class"].isString()) {
        persistenceLog().error("Unable to decode plUserData");
        return std::nullopt;
    }
    auto const* super = (*root)["super"].ifDictionary();
    auto pageOffset = (*root)["pageOffset"];
    if (!super || !(*super)["ordinal"].isNumber() || !pageOffset.isNumber()) {
        persistenceLog().error("Unable to decode plUserData, missing values");
        return std::nullopt;
    }
    return PageLocation((*super)["ordinal"].integerValue(), pageOffset.integerValue());
}

std::shared_ptr<PersistedLocationEntity> CurrentLocationPersistenceService::entity(PLAnnotation const& record)
{
    auto uuid = record.annotationUuid();
    auto date = record.locationModificationDate();
    auto page = decodeUserData(record.plUserData());
    std::optional<int64_t> ordinal = page ? std::optional<int64_t>(page->documentOrdinal) : record.optionalPlLocationRangeStart();
    // A record that cannot become a position is passed over, never fatal.
    if (uuid.empty() || !date || !ordinal) {
        persistenceLog().error("Skipping #globalAnnotation record that lacks an identifier, a date or a document");
        return nullptr;
    }
    return PersistedLocationEntity::create(uuid, *ordinal, record.annotationLocation().value_or(""), page, *date, record.readingProgress(),
        record.readingProgressHighWaterMark());
}

void CurrentLocationPersistenceService::start()
{
    auto self = std::static_pointer_cast<CurrentLocationPersistenceService>(shared_from_this());
    m_annotationMOC->perform([self] {
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(PLAnnotation::predicateForGlobalAnnotationWithAssetID(self->m_bookEntity ? self->m_bookEntity->assetID() : ""));
        request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
        auto controller = OsFetchedResultsController::create(request, self->m_annotationMOC);
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_annotationFRC = controller;
        }
        if (!controller) {
            persistenceLog().error("Unable to initialize annotation FRC for:{}", OsPublic(self->sessionID()));
            return;
        }
        auto fetched = controller->performFetch();
        if (fetched.hasValue()) {
            for (auto const& object : controller->fetchedObjects()) {
                auto record = std::dynamic_pointer_cast<PLAnnotation>(object);
                auto entity = record ? CurrentLocationPersistenceService::entity(*record) : nullptr;
                if (!entity)
                    continue;
                self->m_persistedLocation.set(entity);
                self->setLastSynchronizedLocation(entity->location());
                persistenceLog().notice("Updating persisted location from #globalAnnotation initial fetch {} for:{}", OsPublic(describe(*entity)),
                    OsPublic(self->sessionID()));
            }
        } else {
            persistenceLog().error("Unable to fetch #globalAnnotation annotations: {} for:{}", OsPublic(fetched.error().localizedDescription()),
                OsPublic(self->sessionID()));
        }
        controller->setDelegate(self);
    });
}

void CurrentLocationPersistenceService::modify(std::optional<float> progress, OsDate date, ChangeStep change)
{
    if (!m_annotationModifier)
        return;
    bool sample = m_bookEntity && m_bookEntity->sample();
    auto session = sessionID();
    std::vector<std::string> assets { m_bookEntity ? m_bookEntity->assetID() : std::string() };
    m_annotationModifier->modifyGlobalAnnotationsWithAssetIDs(assets, 1,
        [progress, date, sample, session, change = std::move(change)](std::optional<std::vector<std::shared_ptr<PLAnnotation>>> const& records,
            std::shared_ptr<OsManagedObjectContext> const&, std::function<void()> commit) {
            if (!records || records->empty() || !records->front() || !commit) {
                persistenceLog().error("Failed to fetch or create #globalAnnotation annotation for {}", OsPublic(session));
                return;
            }
            auto& record = *records->front();
            if (!change(record))
                return;
            if (!sample && progress)
                record.updateReadingProgressAndBumpHighWaterMarkToProgress(*progress);
            record.setUserModificationDate(date);
            commit();
        });
}

void CurrentLocationPersistenceService::update(PageLocation const& page, std::optional<float> progress, OsDate date)
{
    if (m_bookInstanceHasClosed) {
        persistenceLog().error("Attempting Location update after close");
        return;
    }
    std::weak_ptr<CurrentLocationPersistenceService> weak = std::static_pointer_cast<CurrentLocationPersistenceService>(shared_from_this());
    auto session = sessionID();
    modify(progress, date, [weak, page, session](PLAnnotation& record) {
        auto data = encodeUserData(page);
        if (!data)
            return false;
        auto stored = decodeUserData(record.plUserData());
        if (stored && *stored == page) {
            persistenceLog().notice("Skipping update of identical #globalAnnotation annotation to:{} for:{}", OsPublic(page.description()),
                OsPublic(session));
            return false;
        }
        persistenceLog().notice("Updating #globalAnnotation annotation to:{} for:{}", OsPublic(page.description()), OsPublic(session));
        record.setPlUserData(*data);
        record.setPlLocationRangeStart(page.documentOrdinal);
        record.setAnnotationLocation(std::nullopt);
        record.setAvoidSync();
        // The record no longer holds the CFI last written for
        // synchronisation, so coming back to that CFI must write it again.
        if (auto self = weak.lock())
            self->setLastSynchronizedLocation(std::nullopt);
        return true;
    });
}

void CurrentLocationPersistenceService::update(std::string const& cfi, std::optional<float> progress, OsDate date, bool avoidSync)
{
    if (m_bookInstanceHasClosed) {
        persistenceLog().error("Attempting Location update after close");
        return;
    }
    if (cfi.empty()) {
        persistenceLog().error("Attempting to update from an empty #globalAnnotation location for:{}", OsPublic(sessionID()));
        return;
    }
    std::weak_ptr<CurrentLocationPersistenceService> weak = std::static_pointer_cast<CurrentLocationPersistenceService>(shared_from_this());
    auto session = sessionID();
    modify(progress, date, [weak, cfi, avoidSync, session](PLAnnotation& record) {
        auto self = weak.lock();
        if (self) {
            auto last = self->lastSynchronizedLocation();
            if (last && *last == cfi) {
                persistenceLog().notice("Skipping update of identical #globalAnnotation annotation to:{} for:{}", OsPublic(redactedCFI(cfi)),
                    OsPublic(session));
                return false;
            }
        }
        persistenceLog().notice("Updating #globalAnnotation annotation to:{} for:{}", OsPublic(redactedCFI(cfi)), OsPublic(session));
        record.setAnnotationLocation(cfi);
        record.clearPlUserData();
        if (avoidSync) {
            record.setAvoidSync();
            if (self)
                self->setLastSynchronizedLocation(std::nullopt);
        } else {
            record.clearAvoidSync();
            if (self)
                self->setLastSynchronizedLocation(cfi);
        }
        return true;
    });
}

void CurrentLocationPersistenceService::controllerDidChangeObject(OsFetchedResultsController& controller, std::shared_ptr<OsManagedObject> const& object,
    std::optional<OsIndexPath>, OsFetchedResultsChangeType type, std::optional<OsIndexPath>)
{
    auto own = annotationFRC();
    if (!own || own.get() != &controller)
        return;
    auto record = std::dynamic_pointer_cast<PLAnnotation>(object);
    if (!record) {
        persistenceLog().error("Received class is not PLAnnotation when update from FRC");
        return;
    }
    if (type == OsFetchedResultsChangeType::Delete)
        return;
    auto entity = CurrentLocationPersistenceService::entity(*record);
    if (!entity)
        return;
    m_persistedLocation.set(entity);
    if (type == OsFetchedResultsChangeType::Insert)
        persistenceLog().notice("Updating persisted location from insert to:{} for:{}", OsPublic(describe(*entity)), OsPublic(sessionID()));
    else
        persistenceLog().notice("Updating persisted location from update to:{} for:{}", describe(*entity), OsPublic(sessionID()));
}
