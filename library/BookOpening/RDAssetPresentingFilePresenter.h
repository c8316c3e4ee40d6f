#pragma once

#include "OsFilePresenter.h"
#include "OsObject.h"
#include "OsURL.h"

#include <memory>
#include <optional>

class OsFileCoordinator;
class RDBasePresentingViewController;

// Presents the open book's file to the platform's file coordination, so
// that a deletion of the file dismisses the book at once. Registered from
// creation until deactivated or released.
class RDAssetPresentingFilePresenter : public OsObject, public OsFilePresenter {
public:
    static std::shared_ptr<RDAssetPresentingFilePresenter> initWithViewController(std::shared_ptr<RDBasePresentingViewController> const&);
    ~RDAssetPresentingFilePresenter() override;

    bool active() const { return m_active; }
    void activate();
    void deactivate();
    std::shared_ptr<RDBasePresentingViewController> viewController() const { return m_viewController.lock(); }
    std::optional<OsURL> const& urlForPresentingBook() const { return m_urlForPresentingBook; }

    // OsFilePresenter
    std::optional<OsURL> presentedItemURL() const override { return m_urlForPresentingBook; }
    std::shared_ptr<OsOperationQueue> presentedItemOperationQueue() const override;
    void accommodatePresentedItemDeletionWithCompletionHandler(std::function<void(std::optional<OsError>)> completion) override;

    std::string className() const override { return "RDAssetPresentingFilePresenter"; }

private:
    RDAssetPresentingFilePresenter() = default;
    bool m_active { false };
    std::weak_ptr<RDBasePresentingViewController> m_viewController;
    std::optional<OsURL> m_urlForPresentingBook;
    std::shared_ptr<OsFileCoordinator> m_bookCoordinator;
};
