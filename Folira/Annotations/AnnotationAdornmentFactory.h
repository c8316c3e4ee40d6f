#pragma once

#include "BookContentAccessoryController.h"
#include "OsLog.h"

#include <memory>

class AnnotationProviding;
class ArbitraryViewControllerPresenting;
class BookReaderLayoutProviding;
class PLAnnotationProvider;
class ReadingSettingsProviding;

// Makes the highlight, note and accessibility controllers of a shown
// document for the reader's accessory controller, while the book's
// annotation service and the annotation store are alive. The reader
// presenter answers the engine's factory requests through it.
class AnnotationAdornmentFactory : public BookContentAccessoryAdornmentFactory {
public:
    struct Dependencies {
        std::weak_ptr<AnnotationProviding> annotationProviderService;
        std::weak_ptr<PLAnnotationProvider> annotationProvider;
        std::weak_ptr<ReadingSettingsProviding> readingSettingsProvider;
        std::weak_ptr<BookReaderLayoutProviding> readerLayoutController;
        std::weak_ptr<ArbitraryViewControllerPresenting> arbitraryViewPresenter;
    };
    explicit AnnotationAdornmentFactory(Dependencies dependencies) : m_dependencies(std::move(dependencies)) { }

    std::shared_ptr<BookContentHighlightAdornmentControlling> makeHighlightsController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler,
        BookContentAdornmentState const&) override;
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeNotesController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler,
        BookContentAdornmentState const&) override;
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeAccessibilityController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, BookContentAdornmentState const&, std::shared_ptr<PageNumberProviding> const&,
        std::shared_ptr<BookContentAccessoryAccessibilityHandling> const&) override;

private:
    Dependencies m_dependencies;
    OsLog m_log { "com.kestrane.Folira", "BookReaderPresenter" };
};
