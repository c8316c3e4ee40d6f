#pragma once

#include "BookReaderInteractionManager.h"
#include "IntaroAssetViewControllerInfoTracker.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"
#include "WindowIntaroAssetViewControllerTracker.h"

#include <memory>
#include <string>

class OsWindow;

// Keeps, for one scene's window, the system intents' view of the book open
// in it and the reader's intent interactions on that book's view.
class BookReaderInteractionCoordinator : public OsObject {
public:
    static std::shared_ptr<BookReaderInteractionCoordinator> initWithWindow(std::shared_ptr<OsWindow> window);

    std::shared_ptr<OsWindow> window() const { return m_assetViewControllerTracker->window(); }
    void setWindow(std::shared_ptr<OsWindow> window) { m_assetViewControllerTracker->setWindow(std::move(window)); }

    std::shared_ptr<WindowIntaroAssetViewControllerTracker> const& assetViewControllerTracker() const { return m_assetViewControllerTracker; }
    std::shared_ptr<IntaroAssetViewControllerInfoTracker> const& intaroInfoTracker() const { return m_intaroInfoTracker; }
    std::shared_ptr<BookReaderInteractionManager> const& interactionManager() const { return m_interactionManager; }

    // The book information the interactions follow.
    static BookReaderInteractionManager::State stateFromInfo(std::optional<HXIntaroAssetViewControllerInfo> const&);
    // The title of the intent that turns the open book's page.
    static std::string turnPageIntentTitle();
    std::string className() const override { return "RDBookReaderInteractionCoordinator"; }

private:
    BookReaderInteractionCoordinator() = default;

    std::shared_ptr<WindowIntaroAssetViewControllerTracker> m_assetViewControllerTracker;
    std::shared_ptr<IntaroAssetViewControllerInfoTracker> m_intaroInfoTracker;
    std::shared_ptr<BookReaderInteractionManager> m_interactionManager;
    OsAnyCancellable m_assetViewControllerTask;
    OsAnyCancellable m_intaroInfoTask;
};
