#include "REBookReaderHostLayoutController.h"

#include "BELoggerExtensions.h"
#include "OsApplication.h"
#include "OsDevice.h"
#include "OsNotificationCenter.h"
#include "OsOperationQueue.h"
#include "OsRenderer.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <sstream>

namespace REHostLayoutDetail {
OsLog const& hostLayoutLog()
{
    static OsLog const log = be_logger("BookReaderHostLayoutController");
    return log;
}

char const* sizeClassName(OsUserInterfaceSizeClass sizeClass)
{
    switch (sizeClass) {
    case OsUserInterfaceSizeClass::Compact:
        return "compact";
    case OsUserInterfaceSizeClass::Regular:
        return "regular";
    case OsUserInterfaceSizeClass::Unspecified:
        break;
    }
    return "unspecified";
}

char const* styleName(OsUserInterfaceStyle style)
{
    switch (style) {
    case OsUserInterfaceStyle::Light:
        return "light";
    case OsUserInterfaceStyle::Dark:
        return "dark";
    case OsUserInterfaceStyle::Unspecified:
        break;
    }
    return "unspecified";
}
}

std::string REBookReaderTraitCollectionDescription(OsTraitCollection const& traits)
{
    std::ostringstream out;
    out << "<OsTraitCollection; idiom = " << int64_t(traits.userInterfaceIdiom)
        << "; style = " << REHostLayoutDetail::styleName(traits.userInterfaceStyle)
        << "; horizontalSizeClass = " << REHostLayoutDetail::sizeClassName(traits.horizontalSizeClass)
        << "; verticalSizeClass = " << REHostLayoutDetail::sizeClassName(traits.verticalSizeClass)
        << "; displayScale = " << traits.displayScale << ">";
    return out.str();
}

double REBookReaderDefaultStatusBarHeight(OsInterfaceOrientation orientation)
{
    // A tablet keeps its status bar in every orientation; a phone hides it in
    // landscape and leaves room for its sensor housing in portrait.
    if (OsDevice::isPad())
        return 24;
    return OsInterfaceOrientationIsLandscape(orientation) ? 0 : 47;
}

std::shared_ptr<REBookReaderHostLayoutController> REBookReaderHostLayoutController::initWithViewController(
    std::shared_ptr<OsViewController> const& viewController)
{
    return initWithView(viewController ? viewController->view() : nullptr);
}

std::shared_ptr<REBookReaderHostLayoutController> REBookReaderHostLayoutController::initWithView(std::shared_ptr<OsView> const& view)
{
    std::shared_ptr<REBookReaderHostLayoutController> controller(new REBookReaderHostLayoutController);
    controller->m_edgeInsetsSubject = OsCurrentValueSubject<OsEdgeInsets>::create(OsEdgeInsets {});
    controller->m_frameSubject = OsCurrentValueSubject<OsRect>::create(view ? view->frame() : OsRect {});
    controller->m_safeAreaInsetsSubject = OsCurrentValueSubject<OsEdgeInsets>::create(view ? view->safeAreaInsets() : OsEdgeInsets {});
    controller->m_traitCollectionSubject = OsCurrentValueSubject<OsTraitCollection>::create(view ? view->traitCollection() : OsTraitCollection {});
    controller->m_view = view;
    controller->observe();
    return controller;
}

REBookReaderHostLayoutController::~REBookReaderHostLayoutController() = default;

void REBookReaderHostLayoutController::observe()
{
    auto center = OsNotificationCenter::defaultCenter();
    auto queue = OsOperationQueue::mainQueue();
    std::weak_ptr<REBookReaderHostLayoutController> weakSelf = sharedAs<REBookReaderHostLayoutController>();
    m_cancellables.emplace_back(center,
        center->addObserverForName(REBookReaderSceneWillBeginSnapshotSequenceNotification, nullptr, queue, [weakSelf](OsNotification const&) {
            if (auto self = weakSelf.lock())
                self->m_sceneIsSnapshotting = true;
        }));
    m_cancellables.emplace_back(center,
        center->addObserverForName(REBookReaderSceneDidCompleteSnapshotSequenceNotification, nullptr, queue, [weakSelf](OsNotification const&) {
            if (auto self = weakSelf.lock())
                self->m_sceneIsSnapshotting = false;
        }));
    m_cancellables.emplace_back(center,
        center->addObserverForName(REBookReaderWindowDidRotateNotification, nullptr, queue, [weakSelf](OsNotification const& notification) {
            if (auto self = weakSelf.lock())
                self->windowDidRotate(notification);
        }));
}

std::shared_ptr<OsWindow> REBookReaderHostLayoutController::hostWindow() const
{
    if (auto view = m_view.lock()) {
        if (auto window = view->window())
            return window;
    }
    return OsWindow::keyWindow();
}

bool REBookReaderHostLayoutController::isSnapshotting() const
{
    auto window = hostWindow();
    auto scene = window ? window->windowScene() : nullptr;
    if (!window || !scene) {
        REHostLayoutDetail::hostLayoutLog().error("Missing WindowScene, window or windowScene are nil");
        return m_sceneIsSnapshotting;
    }
    // The platform's scenes do not report snapshots of their own; the
    // sequence notifications decide.
    return m_sceneIsSnapshotting;
}

bool REBookReaderHostLayoutController::shouldUpdate(std::string_view property) const
{
    if (!isSnapshotting())
        return true;
    auto traits = REBookReaderTraitCollectionDescription(OsRenderer::currentTraitCollection());
    if (auto log = loggerOnce(REHostLayoutDetail::hostLayoutLog(), traits))
        log->notice("Seed: {} Performing system snapshotting -- not updated {}", traits, std::string(property));
    return false;
}

void REBookReaderHostLayoutController::setFrame(OsRect frame)
{
    if (shouldUpdate("frame"))
        m_frameSubject->send(frame);
}

void REBookReaderHostLayoutController::setSafeAreaInsets(OsEdgeInsets insets)
{
    m_capturedSafeAreaInsets = insets;
    if (shouldUpdate("safeAreaInsets") && m_isInForeground)
        m_safeAreaInsetsSubject->send(insets);
}

void REBookReaderHostLayoutController::setTraitCollection(OsTraitCollection const& traits)
{
    if (shouldUpdate("traitCollection"))
        m_traitCollectionSubject->send(traits);
}

double REBookReaderHostLayoutController::defaultStatusBarHeight() const
{
    auto window = hostWindow();
    auto scene = window ? window->windowScene() : nullptr;
    if (!scene) {
        REHostLayoutDetail::hostLayoutLog().error("Failed to get status bar height. statusBarManager is nil");
        return 0;
    }
    auto orientation = OsInterfaceOrientationForDeviceOrientation(OsDevice::profile().orientation);
    return REBookReaderDefaultStatusBarHeight(orientation);
}

bool REBookReaderHostLayoutController::isHostedForSnapshotting() const
{
    auto host = m_bookSnapshotHost.lock();
    auto delegate = host ? host->snapshotHostAssetViewControllerDelegate() : nullptr;
    auto snapshotDelegate = std::dynamic_pointer_cast<BookSnapshotHostDelegate>(delegate);
    return snapshotDelegate && snapshotDelegate->isHostedForSnapshotting();
}

void REBookReaderHostLayoutController::willEnterForeground()
{
    m_isInForeground = true;
    if (!m_capturedSafeAreaInsets)
        return;
    if (*m_capturedSafeAreaInsets == m_safeAreaInsetsSubject->value())
        return;
    m_safeAreaInsetsSubject->send(*m_capturedSafeAreaInsets);
}

void REBookReaderHostLayoutController::didEnterBackground()
{
    m_isInForeground = false;
}

void REBookReaderHostLayoutController::windowDidRotate(OsNotification const& notification)
{
    auto view = m_view.lock();
    if (isSnapshotting() || !view)
        return;
    auto window = notification.objectAs<OsWindow>();
    if (!window)
        return;
    auto published = m_frameSubject->value();
    auto windowFrame = window->frame();
    if (published == windowFrame)
        return;
    if (view->window() != window)
        return;
    REHostLayoutDetail::hostLayoutLog().debug("currentFrame:{} != windowFrame:{} - updating to new window frame",
        OsStringFromSize(published.size), OsStringFromSize(windowFrame.size));
    if (shouldUpdate("frame"))
        m_frameSubject->send(windowFrame);
}

std::string REBookReaderHostLayoutController::description() const
{
    std::ostringstream out;
    out << "<" << className() << ": " << static_cast<void const*>(this) << ">";
    out << "\n    edgeInsets: " << OsStringFromEdgeInsets(m_edgeInsetsSubject->value());
    out << "\n    frame: " << OsStringFromRect(m_frameSubject->value());
    out << "\n    safeAreaInsets: " << OsStringFromEdgeInsets(m_safeAreaInsetsSubject->value());
    out << "\n    traitCollection: " << REBookReaderTraitCollectionDescription(m_traitCollectionSubject->value());
    return out.str();
}
