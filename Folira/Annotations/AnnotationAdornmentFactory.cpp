#include "AnnotationAdornmentFactory.h"

#include "AnnotationProviding.h"
#include "BookReaderAccessoryAccessibilityController.h"
#include "BookReaderAccessoryHighlightsController.h"
#include "BookReaderAccessoryNotesController.h"
#include "BookReaderLayoutController.h"
#include "PLAnnotationProvider.h"
#include "ReadingSettingsProviding.h"

std::shared_ptr<BookContentHighlightAdornmentControlling> AnnotationAdornmentFactory::makeHighlightsController(int64_t ordinal,
    std::shared_ptr<Paginating> const& paginating, std::shared_ptr<BookContentLayoutController> const& layout,
    std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler, BookContentAdornmentState const& state)
{
    auto service = m_dependencies.annotationProviderService.lock();
    auto provider = m_dependencies.annotationProvider.lock();
    if (!service || !provider) {
        m_log.error("Could not create highlights controller, missing annotation provider services");
        return nullptr;
    }
    return BookReaderAccessoryHighlightsController::create(ordinal, paginating, m_dependencies.readingSettingsProvider.lock(), service, provider,
        layout, state, m_dependencies.arbitraryViewPresenter, eventHandler);
}

std::shared_ptr<BookContentAccessoryAdornmentControlling> AnnotationAdornmentFactory::makeNotesController(int64_t ordinal,
    std::shared_ptr<Paginating> const& paginating, std::shared_ptr<BookContentLayoutController> const& layout,
    std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler, BookContentAdornmentState const& state)
{
    auto service = m_dependencies.annotationProviderService.lock();
    auto provider = m_dependencies.annotationProvider.lock();
    if (!service || !provider) {
        m_log.error("Could not create notes controller, missing annotation provider services");
        return nullptr;
    }
    return BookReaderAccessoryNotesController::create(ordinal, paginating, m_dependencies.readingSettingsProvider.lock(), service, provider,
        m_dependencies.readerLayoutController.lock(), layout, state, m_dependencies.arbitraryViewPresenter, eventHandler);
}

std::shared_ptr<BookContentAccessoryAdornmentControlling> AnnotationAdornmentFactory::makeAccessibilityController(int64_t ordinal,
    std::shared_ptr<Paginating> const& paginating, std::shared_ptr<BookContentLayoutController> const& layout, BookContentAdornmentState const& state,
    std::shared_ptr<PageNumberProviding> const& pageNumbers, std::shared_ptr<BookContentAccessoryAccessibilityHandling> const& handler)
{
    auto service = m_dependencies.annotationProviderService.lock();
    auto provider = m_dependencies.annotationProvider.lock();
    if (!service || !provider) {
        m_log.error("Could not create accessibility controller, missing annotation provider services");
        return nullptr;
    }
    return BookReaderAccessoryAccessibilityController::create(ordinal, paginating, service, provider, layout, state, handler, pageNumbers);
}
