#pragma once

#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsScopedNotificationObserver.h"
#include "PLAssetViewController.h"
#include "REBookReaderHostEnvironmentProviding.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct OsNotification;
class OsView;
class OsViewController;
class OsWindow;

// The scene is about to take, or has taken, the pictures the system shows of
// it in other sizes and appearances.
inline constexpr char const* REBookReaderSceneWillBeginSnapshotSequenceNotification = "REBookReaderSceneWillBeginSnapshotSequenceNotification";
inline constexpr char const* REBookReaderSceneDidCompleteSnapshotSequenceNotification = "REBookReaderSceneDidCompleteSnapshotSequenceNotification";
// A window finished rotating; the notification's object is the window.
inline constexpr char const* REBookReaderWindowDidRotateNotification = "REBookReaderWindowDidRotateNotification";

// The object that hosts the reader while the shell takes a snapshot of it.
class BookSnapshotHosting {
public:
    virtual ~BookSnapshotHosting() = default;
    virtual std::shared_ptr<PLAssetViewControllerDelegate> snapshotHostAssetViewControllerDelegate() const = 0;
};

// A delegate that can say the book is open only to take its picture.
class BookSnapshotHostDelegate {
public:
    virtual ~BookSnapshotHostDelegate() = default;
    virtual bool isHostedForSnapshotting() const = 0;
};

// The reader's host environment. It keeps the reader still while the system
// takes snapshots of the scene (frame, safe-area and trait changes are
// swallowed then), holds back safe-area changes while the application is in
// the background and replays the last one on return, and follows the window
// when it rotates. Main thread only.
class REBookReaderHostLayoutController : public OsObject, public BookReaderHostEnvironment {
public:
    static std::shared_ptr<REBookReaderHostLayoutController> initWithViewController(std::shared_ptr<OsViewController> const&);
    static std::shared_ptr<REBookReaderHostLayoutController> initWithView(std::shared_ptr<OsView> const&);
    ~REBookReaderHostLayoutController() override;

    OsRect frame() const override { return m_frameSubject->value(); }
    void setFrame(OsRect) override;
    OsEdgeInsets safeAreaInsets() const override { return m_safeAreaInsetsSubject->value(); }
    void setSafeAreaInsets(OsEdgeInsets) override;
    OsTraitCollection traitCollection() const override { return m_traitCollectionSubject->value(); }
    void setTraitCollection(OsTraitCollection const&) override;
    double defaultStatusBarHeight() const override;
    bool isHostedForSnapshotting() const override;
    void willEnterForeground() override;
    void didEnterBackground() override;

    OsPublisher<OsRect> framePublisher() const override { return m_frameSubject->eraseToAnyPublisher(); }
    OsPublisher<OsEdgeInsets> safeAreaInsetsPublisher() const override { return m_safeAreaInsetsSubject->eraseToAnyPublisher(); }
    OsPublisher<OsTraitCollection> traitCollectionPublisher() const override { return m_traitCollectionSubject->eraseToAnyPublisher(); }

    std::weak_ptr<BookSnapshotHosting> bookSnapshotHost() const { return m_bookSnapshotHost; }
    void setBookSnapshotHost(std::weak_ptr<BookSnapshotHosting> host) { m_bookSnapshotHost = std::move(host); }
    bool isInForeground() const { return m_isInForeground; }
    std::optional<OsEdgeInsets> capturedSafeAreaInsets() const { return m_capturedSafeAreaInsets; }

    // Whether a system snapshot sequence of the host's scene is running.
    bool isSnapshotting() const;
    // Whether an update of the named property may be published now.
    bool shouldUpdate(std::string_view property) const;

    // The object followed by its edge insets, frame, safe-area insets and traits, one per line.
    std::string description() const;
    std::string className() const override { return "REBookReaderHostLayoutController"; }

private:
    REBookReaderHostLayoutController() = default;
    void observe();
    std::shared_ptr<OsWindow> hostWindow() const;
    void windowDidRotate(OsNotification const&);

    std::shared_ptr<OsCurrentValueSubject<OsEdgeInsets>> m_edgeInsetsSubject;
    std::shared_ptr<OsCurrentValueSubject<OsRect>> m_frameSubject;
    std::shared_ptr<OsCurrentValueSubject<OsEdgeInsets>> m_safeAreaInsetsSubject;
    std::shared_ptr<OsCurrentValueSubject<OsTraitCollection>> m_traitCollectionSubject;
    std::optional<OsEdgeInsets> m_capturedSafeAreaInsets;
    std::weak_ptr<OsView> m_view;
    std::weak_ptr<BookSnapshotHosting> m_bookSnapshotHost;
    bool m_sceneIsSnapshotting { false };
    std::vector<OsScopedNotificationObserver> m_cancellables;
    bool m_isInForeground { true };
};

// The status-bar height of a window scene in an interface orientation.
double REBookReaderDefaultStatusBarHeight(OsInterfaceOrientation);

std::string REBookReaderTraitCollectionDescription(OsTraitCollection const&);
