#include "AnnotationProviderService.h"

#include "AnnotationStyleNumbers.h"
#include "AnnotationThemeStyle.h"
#include "BookAnnotationEntity.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "CFI.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentEntityType.h"
#include "EngagementManager.h"
#include "HighlightAnnotationDetailEntity.h"
#include "HighlightMenuElement.h"
#include "OsDispatch.h"
#include "OsFetchRequest.h"
#include "OsFetchedResultsController.h"
#include "OsManagedObjectContext.h"
#include "OsMenu.h"
#include "OsPropertyList.h"
#include "OsSortDescriptor.h"
#include "OsUUID.h"
#include "OsUserDefaults.h"
#include "PLAnnotation.h"
#include "PLAnnotationMOCHosting.h"
#include "PLAnnotationModifying.h"
#include "RDEpubLocation.h"
#include "RDPageLocation.h"
#include "ReadingAnalyticsProvider.h"
#include "ReadingSettingsProviding.h"
#include "SessionDonor.h"

#include <set>

namespace AnnotationProviderServiceDetail {

constexpr char const* defaultHighlightColorKey = "RDDefaultHighlightColor";
constexpr char const* defaultUnderlineStateKey = "RDDefaultUnderlineState";
constexpr char const* unableToFindAnnotation = "Error: Unable to find selected annotation for highlight.  Unable to present color editor.";

// Runs at once on the main thread, else queued to the main queue.
void onMainQueue(std::function<void()> work)
{
    if (OsDispatchQueue::isMainThread())
        work();
    else
        OsDispatchQueue::main()->async(std::move(work));
}

bool hasUsableLocation(std::optional<std::string> const& location)
{
    return location && !location->empty() && !isUnknownLocation(*location);
}

}

using namespace AnnotationProviderServiceDetail;

std::shared_ptr<HighlightChangeLiaison> HighlightChangeLiaison::create(std::weak_ptr<AnnotationProviderService> service,
    std::weak_ptr<AnnotationProvidingHighlightMenuElementDelegate> delegate)
{
    auto liaison = std::shared_ptr<HighlightChangeLiaison>(new HighlightChangeLiaison);
    liaison->m_annotationProviderService = std::move(service);
    liaison->m_delegate = std::move(delegate);
    return liaison;
}

void HighlightChangeLiaison::createHighlightForSelectionWithStyle(int32_t style)
{
    if (auto delegate = m_delegate.lock())
        delegate->createHighlightForSelection(AnnotationStyleNumbers::styleFromObjectNumber(style));
}

void HighlightChangeLiaison::createHighlightForSelectionWithCurrentThemeWithCompletion(std::function<void(std::optional<std::string>)> completion)
{
    auto delegate = m_delegate.lock();
    if (!delegate) {
        // The caller still hears back once.
        if (completion)
            completion(std::nullopt);
        return;
    }
    delegate->createHighlightForSelectionWithCurrentTheme([completion](std::optional<std::string> identifier) {
        if (completion)
            completion(identifier);
    });
}

void HighlightChangeLiaison::setStyleOfExistingHighlight(std::string const& annotationUUID, int32_t style)
{
    if (auto delegate = m_delegate.lock())
        delegate->setStyleOfExistingHighlight(annotationUUID, AnnotationStyleNumbers::styleFromObjectNumber(style));
}

std::shared_ptr<AnnotationProviderService> AnnotationProviderService::create(std::shared_ptr<PLAnnotationMOCHosting> const& annotationMOCHost,
    std::shared_ptr<BookProviding> const& bookProvider, std::shared_ptr<ReadingSettingsProviding> readingSettingsManager,
    std::shared_ptr<PLAnnotationModifying> annotationModifier, std::shared_ptr<EngagementManager> engagementManager,
    std::shared_ptr<ReadingAnalyticsProvider> analyticsProvider)
{
    auto service = std::shared_ptr<AnnotationProviderService>(new AnnotationProviderService);
    service->m_annotationMOCHost = annotationMOCHost;
    service->m_annotationsChangeSubject = OsPassthroughSubject<std::shared_ptr<BookAnnotationEntity>>::create();
    service->m_bookmarkChangeSubject = OsPassthroughSubject<AnnotationChange<AnnotationEntity>>::create();
    service->m_highlightChangeSubject = OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>::create();
    service->m_bookEntity = bookProvider ? bookProvider->bookEntity() : nullptr;
    service->m_readingSettingsManager = std::move(readingSettingsManager);
    service->m_annotationModifier = std::move(annotationModifier);
    service->m_engagementManager = std::move(engagementManager);
    service->m_analyticsProvider = std::move(analyticsProvider);

    auto defaults = OsUserDefaults::standardUserDefaults();
    service->m_currentHighlightStyle = AnnotationStyleNumbers::styleFromStoredDefault(defaults->integerForKey(defaultHighlightColorKey),
        defaults->boolForKey(defaultUnderlineStateKey));
    service->m_bookAnnotationEntity = BookAnnotationEntity::create(service->m_bookEntity ? service->m_bookEntity->assetID() : std::string());
    OsDictionary registered;
    registered.set(defaultHighlightColorKey, OsValue(int64_t(3)));
    registered.set(defaultUnderlineStateKey, OsValue(false));
    defaults->registerDefaults(registered);
    return service;
}

AnnotationProviderService::~AnnotationProviderService()
{
    if (m_annotationFRC)
        m_annotationFRC->setDelegate({});
}

AnnotationStyle AnnotationProviderService::currentHighlightStyle() const
{
    return m_currentHighlightStyle.load();
}

AnnotationProviderService::RecordSnapshot AnnotationProviderService::snapshot(PLAnnotation const& record)
{
    RecordSnapshot snapshot;
    snapshot.uniqueID = record.annotationUuid();
    snapshot.type = record.annotationType();
    snapshot.documentOrdinal = record.plLocationRangeStart();
    snapshot.location = record.annotationLocation();
    snapshot.modificationDate = record.userModificationDate().value_or(OsDate());
    snapshot.style = normalizedStyle(record);
    snapshot.hasNoteText = record.annotationHasNote();
    snapshot.userData = record.plUserData();
    return snapshot;
}

std::shared_ptr<OsFetchedResultsController> AnnotationProviderService::makeFetchedResultsController(
    std::shared_ptr<OsManagedObjectContext> const& context) const
{
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::predicateForUserAnnotationsWithAssetID(m_bookAnnotationEntity->assetID(), false));
    request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
    request.setFetchBatchSize(32);
    return OsFetchedResultsController::create(std::move(request), context);
}

void AnnotationProviderService::start()
{
    auto host = m_annotationMOCHost.lock();
    auto context = host ? host->privateUserEditMOC() : nullptr;
    if (!context) {
        m_log.error("Unable to start AnnotationProviderService - nil annotationProvider");
        return;
    }
    std::weak_ptr<AnnotationProviderService> weak = sharedAs<AnnotationProviderService>();
    context->perform([weak, context] {
        auto self = weak.lock();
        if (!self)
            return;
        auto controller = self->makeFetchedResultsController(context);
        if (!controller) {
            self->m_log.error("Unable to initialize annotation FRC");
            return;
        }
        self->m_annotationFRC = controller;
        std::vector<RecordSnapshot> records;
        if (auto fetched = controller->performFetch(); !fetched) {
            self->m_log.error("Unable to fetch annotations: {}", fetched.error().localizedDescription());
        } else {
            for (auto const& object : controller->fetchedObjects()) {
                if (auto record = std::dynamic_pointer_cast<PLAnnotation>(object))
                    records.push_back(snapshot(*record));
            }
        }
        // Changes after the fetch are queued behind the initial load on the
        // main queue, so none is lost and none comes first.
        controller->setDelegate(self);
        OsDispatchQueue::main()->async([weak, records = std::move(records)] {
            auto self = weak.lock();
            if (!self)
                return;
            BookAnnotationEntity::DocumentAnnotations documents;
            if (self->m_bookEntity) {
                for (auto const& document : self->m_bookEntity->documents())
                    documents[document->ordinal()] = DocumentAnnotationsEntity::create(document->ordinal());
            }
            std::set<int64_t> ordinals;
            std::optional<AnnotationStyle> newestHighlightStyle;
            auto model = self->m_bookAnnotationEntity;
            model->setDocumentAnnotations(documents);
            for (auto const& record : records) {
                ordinals.insert(record.documentOrdinal);
                if (self->addRecord(record, false, *model) && record.type == PLAnnotation::Highlight)
                    newestHighlightStyle = record.style;
            }
            for (auto ordinal : ordinals)
                self->m_highlightChangeSubject->send(AnnotationChange<HighlightAnnotationEntity>::updates(ordinal));
            self->m_annotationsChangeSubject->send(model);
            // Records come oldest first: the newest highlight sets the default.
            if (newestHighlightStyle)
                self->updateDefaultHighlight(*newestHighlightStyle);
        });
    });
}

bool AnnotationProviderService::upgradeCheck(RecordSnapshot const& record, DocumentAnnotationsEntity& document) const
{
    if (hasUsableLocation(record.location))
        return false;
    if (record.userData.empty())
        return true;
    auto parsed = OsPropertyListParse(record.userData);
    if (!parsed) {
        m_log.error("Unable to deserialize user data: {}", parsed.error().localizedDescription());
        return true;
    }
    AnnotationUpgradeEntity upgrade { record.uniqueID, *parsed };
    std::optional<OsDictionary> request;
    if (!upgrade.userData.isDictionary()) {
        request = OsDictionary();
    } else {
        auto location = RDEpubLocation::deserializeLocationFromDictionary(upgrade.userData.dictionaryValue());
        if (!location) {
            m_log.error("Failed to deserialize RDEpubLocation from plUserData for annotation:{} in book: {}", upgrade.uniqueID,
                m_bookAnnotationEntity->assetID());
        } else if (auto json = location->jsonObject(); !json) {
            m_log.error("Failed to json Encode annotation:{} in book: {}", upgrade.uniqueID, m_bookAnnotationEntity->assetID());
        } else {
            request = std::move(json);
        }
    }
    if (request) {
        document.modifySerializedUpgradeAnnotations([&](DocumentAnnotationsEntity::SerializedAnnotations& requests) { requests[upgrade.uniqueID] = *request; });
        m_log.info("Creating upgrade request for annotation:{} in book:{}", upgrade.uniqueID, m_bookAnnotationEntity->assetID());
    }
    return true;
}

bool AnnotationProviderService::addRecord(RecordSnapshot const& record, bool announce, BookAnnotationEntity& model)
{
    auto document = model.documentAnnotationsEntityFor(record.documentOrdinal);
    if (!document)
        return false;
    if (upgradeCheck(record, *document))
        return false;
    if (record.type != PLAnnotation::Bookmark && record.type != PLAnnotation::Highlight)
        return false;
    // A request answered by the record's new location is done.
    if (document->serializedUpgradeAnnotations().contains(record.uniqueID))
        document->modifySerializedUpgradeAnnotations([&](DocumentAnnotationsEntity::SerializedAnnotations& requests) { requests.erase(record.uniqueID); });
    // Analytics count annotations the reader adds, not the ones a book opens with.
    if (announce && m_analyticsProvider) {
        auto viewType = record.type == PLAnnotation::Bookmark ? 2 : 4;
        m_analyticsProvider->submitReadingActionEvent(viewType, false);
    }
    if (record.type == PLAnnotation::Bookmark) {
        auto entity = AnnotationEntity::create(record.uniqueID, record.documentOrdinal, record.location.value_or(""), record.modificationDate);
        document->modifyBookmarks([&](DocumentAnnotationsEntity::Bookmarks& bookmarks) { bookmarks[record.uniqueID] = entity; });
        if (announce) {
            m_log.info("Creating bookmark for annotation:{} in book:{}", entity->debugDescription(), model.assetID());
            m_bookmarkChangeSubject->send(AnnotationChange<AnnotationEntity>::insert(entity));
            m_annotationsChangeSubject->send(m_bookAnnotationEntity);
        }
        return true;
    }
    auto entity = HighlightAnnotationEntity::create(record.uniqueID, record.documentOrdinal, record.location.value_or(""), record.modificationDate,
        record.style, record.hasNoteText);
    document->modifyHighlights([&](DocumentAnnotationsEntity::Highlights& highlights) { highlights[record.uniqueID] = entity; });
    if (announce) {
        m_log.info("Creating highlight for annotation:{} in book:{}", entity->debugDescription(), model.assetID());
        m_highlightChangeSubject->send(AnnotationChange<HighlightAnnotationEntity>::insert(entity));
        m_annotationsChangeSubject->send(m_bookAnnotationEntity);
        updateDefaultHighlight(record.style);
    }
    return true;
}

void AnnotationProviderService::removeRecord(std::string const& uniqueID)
{
    auto document = m_bookAnnotationEntity->documentAnnotationsEntityContaining(uniqueID);
    if (!document)
        return;
    if (document->bookmarks().contains(uniqueID)) {
        m_log.info("Removing bookmark for annotation:{} in book:{}", uniqueID, m_bookAnnotationEntity->assetID());
        document->modifyBookmarks([&](DocumentAnnotationsEntity::Bookmarks& bookmarks) { bookmarks.erase(uniqueID); });
        m_bookmarkChangeSubject->send(AnnotationChange<AnnotationEntity>::remove(uniqueID, document->documentOrdinal()));
    } else if (document->highlights().contains(uniqueID)) {
        m_log.info("Removing highlight for annotation:{} in book:{}", uniqueID, m_bookAnnotationEntity->assetID());
        document->modifyHighlights([&](DocumentAnnotationsEntity::Highlights& highlights) { highlights.erase(uniqueID); });
        m_highlightChangeSubject->send(AnnotationChange<HighlightAnnotationEntity>::remove(uniqueID, document->documentOrdinal()));
    } else {
        return;
    }
    m_annotationsChangeSubject->send(m_bookAnnotationEntity);
}

void AnnotationProviderService::updateRecord(RecordSnapshot const& record)
{
    auto document = m_bookAnnotationEntity->documentAnnotationsEntityFor(record.documentOrdinal);
    auto holder = m_bookAnnotationEntity->documentAnnotationsEntityContaining(record.uniqueID);
    if (holder && holder != document) {
        // The record moved to another document: it leaves the old one and
        // enters the new one as an addition.
        removeRecord(record.uniqueID);
        addRecord(record, true, *m_bookAnnotationEntity);
        return;
    }
    if (!document)
        return;
    if (!holder) {
        // Held back until now (an upgraded location, for one): it enters the
        // model as soon as it can be shown.
        addRecord(record, true, *m_bookAnnotationEntity);
        return;
    }
    if (record.type == PLAnnotation::Highlight) {
        auto existing = document->highlightFor(record.uniqueID);
        if (!existing)
            return;
        m_log.info("Updating highlight for annotation:{} in book:{}", record.uniqueID, m_bookAnnotationEntity->assetID());
        auto fresh = HighlightAnnotationEntity::create(record.uniqueID, record.documentOrdinal, record.location.value_or(""), record.modificationDate,
            record.style, record.hasNoteText);
        existing->updateFromHighlightAnnotationEntity(*fresh);
        document->modifyHighlights([&](DocumentAnnotationsEntity::Highlights& highlights) { highlights[record.uniqueID] = existing; });
        m_highlightChangeSubject->send(AnnotationChange<HighlightAnnotationEntity>::update(record.uniqueID, document->documentOrdinal()));
        m_annotationsChangeSubject->send(m_bookAnnotationEntity);
    } else if (record.type == PLAnnotation::Bookmark) {
        auto existing = document->bookmarkFor(record.uniqueID);
        if (!existing)
            return;
        m_log.info("Updating bookmark for annotation:{} in book:{}", record.uniqueID, m_bookAnnotationEntity->assetID());
        auto fresh = AnnotationEntity::create(record.uniqueID, record.documentOrdinal, record.location.value_or(""), record.modificationDate);
        existing->updateFromAnnotationEntity(*fresh);
        document->modifyBookmarks([&](DocumentAnnotationsEntity::Bookmarks& bookmarks) { bookmarks[record.uniqueID] = existing; });
        m_bookmarkChangeSubject->send(AnnotationChange<AnnotationEntity>::update(record.uniqueID, document->documentOrdinal()));
        m_annotationsChangeSubject->send(m_bookAnnotationEntity);
    }
}

void AnnotationProviderService::controllerDidChangeObject(OsFetchedResultsController& controller, std::shared_ptr<OsManagedObject> const& object,
    std::optional<OsIndexPath>, OsFetchedResultsChangeType type, std::optional<OsIndexPath>)
{
    if (&controller != m_annotationFRC.get())
        return;
    auto record = std::dynamic_pointer_cast<PLAnnotation>(object);
    if (!record)
        return;
    std::weak_ptr<AnnotationProviderService> weak = sharedAs<AnnotationProviderService>();
    OsDispatchQueue::main()->async([weak, record = snapshot(*record), type] {
        auto self = weak.lock();
        if (!self)
            return;
        switch (type) {
        case OsFetchedResultsChangeType::Insert:
            self->addRecord(record, true, *self->m_bookAnnotationEntity);
            break;
        case OsFetchedResultsChangeType::Delete:
            self->removeRecord(record.uniqueID);
            break;
        case OsFetchedResultsChangeType::Move:
        case OsFetchedResultsChangeType::Update:
            self->updateRecord(record);
            break;
        }
    });
}

void AnnotationProviderService::bookmark(std::string const& cfi, int64_t documentOrdinal, uint64_t pageOffset, AnnotationEventType eventType)
{
    if (eventType != AnnotationEventType::unknown && m_engagementManager) {
        bool doubleTap = eventType == AnnotationEventType::doubleTapOnPage;
        OsDictionary parameters;
        parameters.set("interaction", OsValue(std::string(doubleTap ? "doubleTap" : "menu")));
        m_engagementManager->reportReadingEvent("userDidAddBookmark", parameters);
        if (doubleTap && m_engagementManager->manager()) {
            auto donor = std::dynamic_pointer_cast<SessionDonor>(m_engagementManager->manager()->donor(SessionDonor::donorType));
            if (donor && !donor->everUsedDoubleTapToBookmark()) {
                donor->setEverUsedDoubleTapToBookmark(true);
                donor->propertyDidChange(*donor, donor->everUsedDoubleTapToBookmarkAppConfig());
            }
        }
    }
    if (!m_annotationModifier)
        return;
    auto self = sharedAs<AnnotationProviderService>();
    auto uuid = OsUUID::random().uuidString();
    m_annotationModifier->modifyAnnotationsWithUUIDs({ uuid }, kPLAnnotationModifyKindCreatingMissing,
        [self, cfi, documentOrdinal, pageOffset](std::vector<std::shared_ptr<PLAnnotation>> const& records, std::shared_ptr<OsManagedObjectContext> const&,
            std::function<void()> completion) {
            if (records.empty()) {
                self->m_log.error("Failed to fetch or create annotation for {}", self->m_bookAnnotationEntity->assetID());
            } else {
                auto const& record = records.front();
                auto now = OsDate::now();
                record->setAnnotationType(PLAnnotation::Bookmark);
                if (!record->annotationCreationDate())
                    record->setAnnotationCreationDate(now);
                record->setUserModificationDate(now);
                record->setAnnotationCreatorIdentifier(kPLAnnotationCreatorIdentifier_Folira);
                record->setAnnotationAssetID(self->m_bookAnnotationEntity->assetID());
                record->setOrdinal(documentOrdinal);
                if (auto location = RDPageLocation::create(documentOrdinal, pageOffset)->serializeLocationToDictionary())
                    record->setLocation(OsValue(*location));
                record->setAnnotationLocation(cfi);
            }
            completion();
        });
}

void AnnotationProviderService::highlight(std::string const& cfi, std::string const& selectedText, std::string const& representativeText,
    AnnotationStyle style, std::function<void(std::optional<std::string>)> completion)
{
    auto finish = [completion](std::optional<std::string> identifier) {
        if (completion)
            completion(std::move(identifier));
    };
    if (!m_annotationModifier)
        return finish(std::nullopt);
    std::weak_ptr<AnnotationProviderService> weak = sharedAs<AnnotationProviderService>();
    auto uuid = OsUUID::random().uuidString();
    m_annotationModifier->modifyAnnotationsWithUUIDs({ uuid }, kPLAnnotationModifyKindCreatingMissing,
        [weak, uuid, cfi, selectedText, representativeText, style, finish](std::vector<std::shared_ptr<PLAnnotation>> const& records,
            std::shared_ptr<OsManagedObjectContext> const& context, std::function<void()> done) {
            auto self = weak.lock();
            if (!self || records.empty()) {
                // The modifier made a blank record for the new identifier:
                // it must not be saved, and the caller gets no identifier
                // of a highlight that does not exist.
                static OsLog failureLog("com.kestrane.Folira", "AnnotationProviderService");
                failureLog.error("Failed to fetch or create annotation for {}", self ? self->m_bookAnnotationEntity->assetID() : std::string());
                for (auto const& record : records) {
                    if (record->isInserted() && context)
                        context->deleteObject(record);
                }
                done();
                finish(std::nullopt);
                return;
            }
            auto const& record = records.front();
            auto now = OsDate::now();
            record->setAnnotationType(PLAnnotation::Highlight);
            if (!record->annotationCreationDate())
                record->setAnnotationCreationDate(now);
            record->setAnnotationStyle(AnnotationStyleNumbers::recordNumber(style));
            record->setAnnotationSelectedText(selectedText);
            record->setAnnotationRepresentativeText(representativeText);
            record->setUserModificationDate(now);
            record->setAnnotationCreatorIdentifier(kPLAnnotationCreatorIdentifier_Folira);
            record->setAnnotationAssetID(self->m_bookAnnotationEntity->assetID());
            if (auto manifestID = cfiManifestID(cfi); manifestID && self->m_bookEntity) {
                if (auto document = self->m_bookEntity->documentWith(*manifestID))
                    record->setOrdinal(document->ordinal());
            }
            record->setAnnotationLocation(cfi);
            done();
            finish(uuid);
        });
}

void AnnotationProviderService::merge(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
    std::function<void(std::optional<std::string>)> completion)
{
    auto finish = [completion](std::optional<std::string> identifier) {
        if (completion)
            completion(std::move(identifier));
    };
    if (!m_annotationModifier)
        return finish(std::nullopt);
    // Merging only rewrites records that exist; it never makes new ones.
    m_annotationModifier->modifyAnnotationsWithUUIDs(annotationUUIDs, kPLAnnotationModifyKindExistingOnly,
        [cfiLocation, finish](std::vector<std::shared_ptr<PLAnnotation>> const& records, std::shared_ptr<OsManagedObjectContext> const&,
            std::function<void()> done) {
            if (records.empty()) {
                done();
                finish(std::nullopt);
                return;
            }
            std::optional<std::string> notes;
            std::string survivor;
            for (size_t i = 0; i < records.size(); ++i) {
                auto const& record = records[i];
                if (auto note = record->annotationNote(); note && !note->empty())
                    notes = notes ? *notes + "\n\n" + *note : *note;
                if (i + 1 < records.size()) {
                    record->setAnnotationDeleted(true);
                    continue;
                }
                record->setAnnotationLocation(cfiLocation);
                record->setAnnotationNote(notes);
                record->setAnnotationModificationDate(OsDate::now());
                survivor = record->annotationUuid();
            }
            done();
            finish(survivor);
        });
}

void AnnotationProviderService::deleteAnnotations(std::vector<std::shared_ptr<AnnotationEntity>> const& annotations)
{
    std::vector<std::string> identifiers;
    for (auto const& annotation : annotations) {
        if (annotation)
            identifiers.push_back(annotation->uniqueID());
    }
    deleteAnnotationsWithUUIDs(identifiers);
}

void AnnotationProviderService::deleteAnnotationsWithUUIDs(std::vector<std::string> const& annotationUUIDs)
{
    if (!m_annotationModifier || annotationUUIDs.empty())
        return;
    // Deleting an identifier without a record changes nothing: no record is
    // made just to carry the deleted mark.
    m_annotationModifier->modifyAnnotationsWithUUIDs(annotationUUIDs, kPLAnnotationModifyKindExistingOnly,
        [](std::vector<std::shared_ptr<PLAnnotation>> const& records, std::shared_ptr<OsManagedObjectContext> const&, std::function<void()> done) {
            for (auto const& record : records)
                record->setAnnotationDeleted(true);
            done();
        });
}

void AnnotationProviderService::upgradeAnnotationCFILocations(std::map<std::string, std::string> const& annotationCFILocations)
{
    if (annotationCFILocations.empty())
        return;
    // Only the answered requests are done; the others wait for their answer.
    std::weak_ptr<AnnotationProviderService> weak = sharedAs<AnnotationProviderService>();
    onMainQueue([weak, annotationCFILocations] {
        auto self = weak.lock();
        if (!self)
            return;
        for (auto const& [ordinal, document] : self->m_bookAnnotationEntity->documentAnnotations()) {
            auto requests = document->serializedUpgradeAnnotations();
            bool answered = false;
            for (auto const& [identifier, cfi] : annotationCFILocations)
                answered = requests.erase(identifier) || answered;
            if (answered)
                document->setSerializedUpgradeAnnotations(std::move(requests));
        }
    });
    if (!m_annotationModifier)
        return;
    std::vector<std::string> identifiers;
    for (auto const& [identifier, cfi] : annotationCFILocations)
        identifiers.push_back(identifier);
    auto self = sharedAs<AnnotationProviderService>();
    m_annotationModifier->modifyAnnotationsWithUUIDs(identifiers, kPLAnnotationModifyKindExistingOnly,
        [self, annotationCFILocations](std::vector<std::shared_ptr<PLAnnotation>> const& records, std::shared_ptr<OsManagedObjectContext> const&,
            std::function<void()> done) {
            for (auto const& record : records) {
                auto found = annotationCFILocations.find(record->annotationUuid());
                if (found == annotationCFILocations.end())
                    continue;
                // A location the reader already has is never replaced by a
                // computed one.
                if (auto old = record->annotationLocation(); hasUsableLocation(old)) {
                    self->m_log.error("Not replacing non-empty annotation cfiLocation:{} with:{} in:{}", *old, found->second,
                        self->m_bookAnnotationEntity->assetID());
                    continue;
                }
                record->setAnnotationLocation(found->second);
            }
            done();
        });
}

void AnnotationProviderService::updateDefaultHighlight(AnnotationStyle style)
{
    auto stored = AnnotationStyleNumbers::storedDefault(style);
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setInteger(stored.color, defaultHighlightColorKey);
    defaults->setBool(stored.underline, defaultUnderlineStateKey);
    m_currentHighlightStyle = style;
}

std::shared_ptr<PLAnnotation> AnnotationProviderService::fetchInUIContext(std::string const& annotationUUID) const
{
    auto host = m_annotationMOCHost.lock();
    auto context = host ? host->uiManagedObjectContext() : nullptr;
    if (!context) {
        m_log.error("nil annotationProvider");
        return nullptr;
    }
    std::shared_ptr<PLAnnotation> record;
    context->performAndWait([&] {
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(annotationUUID));
        request.setSortDescriptors({ OsSortDescriptor("annotationCreationDate", true) });
        auto fetched = context->executeFetchRequest(request);
        if (!fetched) {
            m_log.error("Error: {} fetching annotation:{}", fetched.error().localizedDescription(), annotationUUID);
            return;
        }
        if (!fetched->empty())
            record = std::dynamic_pointer_cast<PLAnnotation>(fetched->front());
    });
    return record;
}

std::shared_ptr<HighlightAnnotationDetailEntity> AnnotationProviderService::highlightAnnotationDetail(std::string const& annotationUUID) const
{
    auto record = fetchInUIContext(annotationUUID);
    if (!record)
        return nullptr;
    return HighlightAnnotationDetailEntity::create(record->annotationUuid(), record->plLocationRangeStart(), record->annotationLocation().value_or(""),
        normalizedStyle(*record), record->annotationCreationDate().value_or(OsDate()), record->annotationModificationDate().value_or(OsDate()),
        record->annotationSelectedText().value_or(""), record->annotationRepresentativeText().value_or(""), record->annotationNote().value_or(""));
}

void AnnotationProviderService::changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle style)
{
    auto record = fetchInUIContext(annotationUUID);
    if (!record) {
        m_log.error(unableToFindAnnotation);
        return;
    }
    auto context = record->managedObjectContext();
    if (!context)
        return;
    context->performAndWait([&] {
        record->setAnnotationStyle(AnnotationStyleNumbers::recordNumber(style));
        record->setAnnotationIsUnderline(style == AnnotationStyle::underline);
        if (auto saved = context->save(); !saved)
            m_log.error("Error: {} saving annotation:{}", saved.error().localizedDescription(), annotationUUID);
    });
}

std::shared_ptr<OsMenuElement> AnnotationProviderService::createHighlightMenuElement(std::optional<std::string> annotationUUID,
    std::shared_ptr<OsView> const& view, OsRect rect, std::weak_ptr<AnnotationProvidingHighlightMenuElementDelegate> delegate)
{
    m_highlightChangeLiaison = HighlightChangeLiaison::create(sharedAs<AnnotationProviderService>(), std::move(delegate));
    int64_t pageTheme = m_readingSettingsManager ? annotationThemeStyle(m_readingSettingsManager->currentTheme()) : 0;
    return OsCustomViewMenuElement_createHighlightMenuElement(pageTheme, std::move(annotationUUID), view, rect, m_highlightChangeLiaison);
}
