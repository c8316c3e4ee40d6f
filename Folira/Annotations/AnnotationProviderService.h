#pragma once

#include "AnnotationChange.h"
#include "AnnotationEntity.h"
#include "AnnotationProviding.h"
#include "AnnotationProvidingHighlightMenuElementDelegate.h"
#include "BEHighlightMenuElementDelegate.h"
#include "HighlightAnnotationEntity.h"
#include "OsFetchedResultsControllerDelegate.h"
#include "OsGeometry.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "OsValue.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnnotationProviderService;
class BookAnnotationEntity;
class BookEntity;
class DocumentAnnotationsEntity;
class BookProviding;
class EngagementManager;
class OsFetchedResultsController;
class OsManagedObjectContext;
class OsMenuElement;
class OsView;
class PLAnnotation;
class PLAnnotationMOCHosting;
class PLAnnotationModifying;
class ReadingAnalyticsProvider;
class ReadingSettingsProviding;

// Passes the colour chooser's style numbers on to the delegate that asked
// for the chooser, in the engine's own types. Holds both weakly.
class HighlightChangeLiaison : public OsObject, public BEHighlightMenuElementDelegate {
public:
    static std::shared_ptr<HighlightChangeLiaison> create(std::weak_ptr<AnnotationProviderService> service,
        std::weak_ptr<AnnotationProvidingHighlightMenuElementDelegate> delegate);

    std::shared_ptr<AnnotationProviderService> annotationProviderService() const { return m_annotationProviderService.lock(); }
    void createHighlightForSelectionWithStyle(int32_t style) override;
    void createHighlightForSelectionWithCurrentThemeWithCompletion(std::function<void(std::optional<std::string>)> completion) override;
    void setStyleOfExistingHighlight(std::string const& annotationUUID, int32_t style) override;

private:
    HighlightChangeLiaison() = default;
    std::weak_ptr<AnnotationProviderService> m_annotationProviderService;
    std::weak_ptr<AnnotationProvidingHighlightMenuElementDelegate> m_delegate;
};

// The reader's live view of the annotations of one open book: it watches the
// book's records in the annotation store, keeps them per spine document for
// the reader engine and publishes every change; it creates, merges, restyles
// and deletes annotations through the store's modifier.
//
// The store's callbacks arrive on the private user-edit queue; the model is
// changed, and the change publishers fire, only on the main queue, so the
// interface reads a model that never changes under it.
class AnnotationProviderService : public OsObject, public AnnotationProviding, public OsFetchedResultsControllerDelegate {
public:
    // Kept only while an upgrade request is built.
    struct AnnotationUpgradeEntity {
        std::string uniqueID;
        OsValue userData;
    };

    static std::shared_ptr<AnnotationProviderService> create(std::shared_ptr<PLAnnotationMOCHosting> const& annotationMOCHost,
        std::shared_ptr<BookProviding> const& bookProvider, std::shared_ptr<ReadingSettingsProviding> readingSettingsManager,
        std::shared_ptr<PLAnnotationModifying> annotationModifier, std::shared_ptr<EngagementManager> engagementManager,
        std::shared_ptr<ReadingAnalyticsProvider> analyticsProvider = nullptr);
    ~AnnotationProviderService() override;

    // Begins observing; returns at once, the initial load runs later.
    void start();

    // AnnotationProviding.
    std::shared_ptr<BookAnnotationEntity> bookAnnotationEntity() const override { return m_bookAnnotationEntity; }
    AnnotationStyle currentHighlightStyle() const override;
    OsPublisher<std::shared_ptr<BookAnnotationEntity>> annotationsChangePublisher() const { return m_annotationsChangeSubject->eraseToAnyPublisher(); }
    OsPublisher<AnnotationChange<AnnotationEntity>> bookmarkChangePublisher() const override { return m_bookmarkChangeSubject->eraseToAnyPublisher(); }
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightChangePublisher() const override
    {
        return m_highlightChangeSubject->eraseToAnyPublisher();
    }
    void upgradeAnnotationCFILocations(std::map<std::string, std::string> const& annotationCFILocations) override;
    void merge(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
        std::function<void(std::optional<std::string>)> completion) override;
    void bookmark(std::string const& cfi, int64_t documentOrdinal, uint64_t pageOffset, AnnotationEventType) override;
    void highlight(std::string const& cfi, std::string const& selectedText, std::string const& representativeText, AnnotationStyle,
        std::function<void(std::optional<std::string>)> completion) override;
    void deleteAnnotations(std::vector<std::shared_ptr<AnnotationEntity>> const& annotations);
    void deleteAnnotationsWithUUIDs(std::vector<std::string> const&) override;
    void updateDefaultHighlight(AnnotationStyle) override;
    std::shared_ptr<HighlightAnnotationDetailEntity> highlightAnnotationDetail(std::string const& annotationUUID) const override;
    void changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle) override;
    std::shared_ptr<OsMenuElement> createHighlightMenuElement(std::optional<std::string> annotationUUID, std::shared_ptr<OsView> const& view,
        OsRect rect, std::weak_ptr<AnnotationProvidingHighlightMenuElementDelegate> delegate);
    std::shared_ptr<HighlightChangeLiaison> highlightChangeLiaison() const { return m_highlightChangeLiaison; }

    // The fetched-results controller's change callback (store queue).
    void controllerDidChangeObject(OsFetchedResultsController&, std::shared_ptr<OsManagedObject> const&, std::optional<OsIndexPath>,
        OsFetchedResultsChangeType, std::optional<OsIndexPath>) override;

    std::string className() const override { return "AnnotationProviderService"; }

    // What the service reads of one record, taken on the store's queue so the
    // main queue never touches the record itself.
    struct RecordSnapshot {
        std::string uniqueID;
        int64_t type { 0 };
        int64_t documentOrdinal { 0 };
        std::optional<std::string> location;
        OsDate modificationDate;
        AnnotationStyle style { AnnotationStyle::yellow };
        bool hasNoteText { false };
        OsData userData;
    };
    static RecordSnapshot snapshot(PLAnnotation const&);

private:
    AnnotationProviderService() = default;
    std::shared_ptr<OsFetchedResultsController> makeFetchedResultsController(std::shared_ptr<OsManagedObjectContext> const&) const;
    // Main queue. Answers whether the record entered the model.
    bool addRecord(RecordSnapshot const&, bool announce, BookAnnotationEntity& model);
    void removeRecord(std::string const& uniqueID);
    void updateRecord(RecordSnapshot const&);
    // Holds back a record without a usable location, queuing an upgrade
    // request on its document; answers whether it was held back.
    bool upgradeCheck(RecordSnapshot const&, DocumentAnnotationsEntity&) const;
    std::shared_ptr<PLAnnotation> fetchInUIContext(std::string const& annotationUUID) const;

    std::weak_ptr<PLAnnotationMOCHosting> m_annotationMOCHost;
    std::shared_ptr<BookEntity> m_bookEntity;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsManager;
    std::shared_ptr<OsFetchedResultsController> m_annotationFRC;
    std::shared_ptr<PLAnnotationModifying> m_annotationModifier;
    std::shared_ptr<EngagementManager> m_engagementManager;
    std::shared_ptr<ReadingAnalyticsProvider> m_analyticsProvider;
    std::shared_ptr<BookAnnotationEntity> m_bookAnnotationEntity;
    std::atomic<AnnotationStyle> m_currentHighlightStyle { AnnotationStyle::yellow };
    std::shared_ptr<OsPassthroughSubject<std::shared_ptr<BookAnnotationEntity>>> m_annotationsChangeSubject;
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<AnnotationEntity>>> m_bookmarkChangeSubject;
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>> m_highlightChangeSubject;
    std::shared_ptr<HighlightChangeLiaison> m_highlightChangeLiaison;
    OsLog m_log { "com.kestrane.Folira", "AnnotationProviderService" };
};
