#pragma once

#include "BEBookLayoutMode.h"
#include "BookContentHostEnvironmentProviding.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "OsTraitCollection.h"

#include <memory>
#include <vector>

class BookEntityType;
class BookLayoutModeProviding;
class BookReaderHostEnvironment;
class LightLevelControlling;
class ReadingAnalyticsEventSubmitting;

// How the content lays out its action-button affordance.
class ContentAffordanceLayout {
public:
    virtual ~ContentAffordanceLayout() = default;
    virtual OsRect adjustedFrame(OsRect frame) const = 0;
    virtual double columnSpacing() const = 0;
    virtual OsEdgeInsets buttonInsets() const = 0;
    virtual OsEdgeInsets touchInsets() const = 0;
    virtual OsSize buttonSize() const = 0;
};

// What the reader shell's views read of the layout.
class BookReaderLayoutProviding {
public:
    virtual ~BookReaderLayoutProviding() = default;
    virtual double defaultStatusBarHeight() const = 0;
    virtual double infoBarHeight() const = 0;
    virtual double infoBarTopInset() const = 0;
    virtual double infoBarBottomInset() const = 0;
    virtual bool shouldShowSampleHeader() const = 0;
    virtual OsSize sampleHeaderSize() const = 0;
    virtual OsRect contentRect() const = 0;
    virtual OsTraitCollection traitCollection() const = 0;
    virtual bool isCompactHeight() const = 0;
    virtual bool isCompactWidth() const = 0;
    virtual bool isPortrait() const = 0;
    virtual std::shared_ptr<ContentAffordanceLayout const> actionButtonLayout() const = 0;
    virtual OsEdgeInsets safeAreaInsets() const = 0;
    virtual OsEdgeInsets computedEdgeInsets() const = 0;
};

// The layout environment of one open book: from the host's frame, safe area,
// traits and status-bar height, plus the layout mode and the sample header,
// it computes the rectangle the content is laid out in and the insets around
// it, and publishes both. Main thread only.
class BookReaderLayoutController : public OsObject, public BookContentHostEnvironmentProviding, public BookReaderLayoutProviding {
public:
    // The affordance layout the controller starts with: the frame unchanged,
    // a spacing of 2, no insets and a 12-point button.
    class ActionButtonLayout : public ContentAffordanceLayout {
    public:
        OsRect adjustedFrame(OsRect frame) const override { return frame; }
        double columnSpacing() const override { return 2; }
        OsEdgeInsets buttonInsets() const override { return {}; }
        OsEdgeInsets touchInsets() const override { return {}; }
        OsSize buttonSize() const override { return { 12, 12 }; }
    };

    static constexpr double infoBarHeightValue = 28;

    static std::shared_ptr<BookReaderLayoutController> create(BookEntityType const& book, std::shared_ptr<BookReaderHostEnvironment> const& host,
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider, std::shared_ptr<LightLevelControlling> lightLevelController,
        std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider);

    // BookReaderLayoutProviding
    double defaultStatusBarHeight() const override;
    double infoBarHeight() const override { return infoBarHeightValue; }
    double infoBarTopInset() const override;
    double infoBarBottomInset() const override;
    bool shouldShowSampleHeader() const override { return m_shouldShowSampleHeader; }
    OsSize sampleHeaderSize() const override { return m_sampleHeaderSize->value(); }
    OsRect contentRect() const override { return m_contentRect; }
    OsTraitCollection traitCollection() const override { return m_traitCollection; }
    bool isCompactHeight() const override { return m_traitCollection.verticalSizeClass == OsUserInterfaceSizeClass::Compact; }
    bool isCompactWidth() const override { return m_traitCollection.horizontalSizeClass == OsUserInterfaceSizeClass::Compact; }
    bool isPortrait() const override { return m_currentRect.size.width < m_currentRect.size.height; }
    std::shared_ptr<ContentAffordanceLayout const> actionButtonLayout() const override { return m_actionButtonLayout; }
    OsEdgeInsets safeAreaInsets() const override { return m_safeAreaInsets; }
    OsEdgeInsets computedEdgeInsets() const override;

    // BookContentHostEnvironmentProviding
    OsSize layoutSize() const { return m_currentRect.size; }
    OsPublisher<OsSize> layoutSizePublisher() const { return m_layoutSizeSubject->eraseToAnyPublisher(); }
    OsEdgeInsets contentInsets() const override { return m_contentInsets; }
    OsPublisher<OsEdgeInsets> contentInsetsPublisher() const { return m_contentInsetsSubject->eraseToAnyPublisher(); }
    OsPublisher<OsRect> contentRectPublisher() const override { return m_contentRectSubject->eraseToAnyPublisher(); }
    BookContentLayoutEnvironment layoutEnvironment() const override { return BookContentLayoutEnvironment::from(m_traitCollection); }
    OsPublisher<BookContentLayoutEnvironment> layoutEnvironmentPublisher() const override;
    BookContentUserInterfaceStyle userInterfaceStyle() const override;
    OsPublisher<BookContentUserInterfaceStyle> userInterfaceStylePublisher() const override { return m_userInterfaceStyleSubject->eraseToAnyPublisher(); }
    bool isLowLight() const override;
    OsPublisher<bool> isLowLightPublisher() const override;
    BookContentApplicationForegroundState applicationForegroundState() const { return m_applicationForegroundStateSubject->value(); }
    std::optional<OsPublisher<BookContentApplicationForegroundState>> applicationForegroundStatePublisher() const override
    {
        return m_applicationForegroundStateSubject->eraseToAnyPublisher();
    }
    bool isHostedForSnapshotting() const override;
    bool closeBookInteracting() const override { return m_closeBookInteracting; }
    OsEdgeInsets hostInsets() const override;

    bool isDark() const { return m_traitCollection.userInterfaceStyle == OsUserInterfaceStyle::Dark; }
    OsPublisher<OsEdgeInsets> safeAreaInsetsPublisher() const { return m_safeAreaInsetsSubject->eraseToAnyPublisher(); }
    OsPublisher<OsSize> sampleHeaderSizePublisher() const { return m_sampleHeaderSize->eraseToAnyPublisher(); }
    BEBookLayoutMode layoutMode() const { return m_layoutMode; }

    // Setters: the three that publish, and the ones that only store.
    void setContentRect(OsRect);
    void setContentInsets(OsEdgeInsets);
    void setTraitCollection(OsTraitCollection const&);
    // Stores the size and lays out again.
    void setSampleHeaderSize(OsSize);
    void setSafeAreaInsets(OsEdgeInsets insets) { m_safeAreaInsets = insets; }
    void setLayoutMode(BEBookLayoutMode mode) { m_layoutMode = mode; }
    void setActionButtonLayout(std::shared_ptr<ContentAffordanceLayout const> layout) { m_actionButtonLayout = std::move(layout); }
    void setCloseBookInteracting(bool value) { m_closeBookInteracting = value; }
    void setShouldShowSampleHeader(bool value) { m_shouldShowSampleHeader = value; }

    void willEnterForeground();
    void didEnterBackground();

    // Recomputes the content rectangle and insets from a new host frame and
    // safe area (either may be absent), publishing only what changed.
    void updateLayout(std::optional<OsRect> frame, std::optional<OsEdgeInsets> safeAreaInsets);

    std::string className() const override { return "BookReaderLayoutController"; }

private:
    BookReaderLayoutController() = default;
    void subscribe(std::shared_ptr<BookLayoutModeProviding> const&);
    bool hasSampleHeaderBand() const;

    bool m_shouldShowSampleHeader { false };
    std::shared_ptr<OsCurrentValueSubject<OsSize>> m_sampleHeaderSize;
    OsRect m_contentRect;
    std::shared_ptr<OsCurrentValueSubject<OsRect>> m_contentRectSubject;
    OsRect m_currentRect;
    OsTraitCollection m_traitCollection;
    std::shared_ptr<ContentAffordanceLayout const> m_actionButtonLayout;
    OsEdgeInsets m_safeAreaInsets;
    std::shared_ptr<OsCurrentValueSubject<OsEdgeInsets>> m_safeAreaInsetsSubject;
    OsEdgeInsets m_contentInsets;
    bool m_closeBookInteracting { false };
    std::shared_ptr<OsPassthroughSubject<OsEdgeInsets>> m_contentInsetsSubject;
    std::shared_ptr<OsPassthroughSubject<OsSize>> m_layoutSizeSubject;
    std::shared_ptr<OsPassthroughSubject<BookContentLayoutEnvironment>> m_layoutEnvironmentSubject;
    std::shared_ptr<OsCurrentValueSubject<BookContentUserInterfaceStyle>> m_userInterfaceStyleSubject;
    std::shared_ptr<OsCurrentValueSubject<BookContentApplicationForegroundState>> m_applicationForegroundStateSubject;
    BEBookLayoutMode m_layoutMode { BEBookLayoutMode::paged };
    std::shared_ptr<LightLevelControlling> m_lightLevelController;
    std::shared_ptr<ReadingAnalyticsEventSubmitting> m_analyticsProvider;
    std::weak_ptr<BookReaderHostEnvironment> m_host;
    std::vector<OsAnyCancellable> m_cancellables;
};
