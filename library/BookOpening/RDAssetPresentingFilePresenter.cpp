#include "RDAssetPresentingFilePresenter.h"

#include "PLAssetViewController.h"
#include "RDBasePresentingViewController.h"

#include "OsFileCoordinator.h"
#include "OsLog.h"
#include "OsOperationQueue.h"

namespace RDAssetPresentingFilePresenterDetail {
OsLog const& filePresenterLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}
}

using namespace RDAssetPresentingFilePresenterDetail;

std::shared_ptr<RDAssetPresentingFilePresenter> RDAssetPresentingFilePresenter::initWithViewController(
    std::shared_ptr<RDBasePresentingViewController> const& viewController)
{
    auto presenter = std::shared_ptr<RDAssetPresentingFilePresenter>(new RDAssetPresentingFilePresenter);
    presenter->m_viewController = viewController;
    auto reader = viewController ? viewController->assetPresenterAssetViewController() : nullptr;
    presenter->m_urlForPresentingBook = reader ? reader->assetViewControllerURL() : std::nullopt;
    presenter->m_bookCoordinator = OsFileCoordinator::create();
    presenter->activate();
    if (!presenter->m_urlForPresentingBook) {
        filePresenterLog().error("RDAssetPresentingFilePresenter Invalid URL for Presenting Book.");
        return presenter;
    }
    auto url = *presenter->m_urlForPresentingBook;
    auto intent = OsFileAccessIntent::readingIntentWithURL(url);
    // The read only shows that the file can be reached as the book opens.
    presenter->m_bookCoordinator->coordinateAccessWithIntents({ intent }, OsOperationQueue::create(), [url, intent](std::optional<OsError> error) {
        auto from = url.standardized();
        auto to = intent->URL().standardized();
        if (from.absoluteString() != to.absoluteString())
            filePresenterLog().error("RDAssetPresentingFilePresenter Change of URL when coordinating access! From {} to {}", OsPrivate(url.absoluteString()),
                OsPrivate(intent->URL().absoluteString()));
        if (error)
            filePresenterLog().error("RDAssetPresentingFilePresenter Error taking coordinate read for {};  Error: {}", OsPrivate(url.absoluteString()),
                OsPublic(error->description()));
        else
            filePresenterLog().info("RDAssetPresentingFilePresenter Successful coordinated read [URL: {}]", OsPrivate(url.absoluteString()));
    });
    return presenter;
}

RDAssetPresentingFilePresenter::~RDAssetPresentingFilePresenter()
{
    if (m_active)
        OsFileCoordinator::removeFilePresenter(this);
}

void RDAssetPresentingFilePresenter::activate()
{
    if (m_active)
        return;
    OsFileCoordinator::addFilePresenter(sharedAs<RDAssetPresentingFilePresenter>());
    m_active = true;
}

void RDAssetPresentingFilePresenter::deactivate()
{
    if (!m_active)
        return;
    OsFileCoordinator::removeFilePresenter(this);
    m_active = false;
}

std::shared_ptr<OsOperationQueue> RDAssetPresentingFilePresenter::presentedItemOperationQueue() const
{
    return OsOperationQueue::mainQueue();
}

void RDAssetPresentingFilePresenter::accommodatePresentedItemDeletionWithCompletionHandler(std::function<void(std::optional<OsError>)> completion)
{
    // The book's file is gone: the book cannot stay open.
    if (auto viewController = m_viewController.lock())
        viewController->dismissAnimatedImmediate(false, true);
    if (completion)
        completion(std::nullopt);
}
