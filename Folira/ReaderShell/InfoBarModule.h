#pragma once

#include "InfoBarEventHandling.h"
#include "ContentInfoBarMessaging.h"
#include "InfoBarMessageQueue.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"

#include <memory>
#include <optional>

class BookReaderLayoutController;
class InfoBarViewModel;

// How the reader shell puts text in the info bar; each call returns at once.
class InfoBarMessaging {
public:
    virtual ~InfoBarMessaging() = default;
    // Shown for the duration, 3 seconds when none is given.
    virtual void showTimedMessage(InfoBar::Content, std::optional<double> duration = std::nullopt) = 0;
    virtual void showPersistentMessage(InfoBar::Content) = 0;
    virtual void removePersistentMessage() = 0;
};

class InfoBarRouting {
public:
    virtual ~InfoBarRouting() = default;
};

class InfoBarRouter : public InfoBarRouting {
};

// Takes requests for the info bar to the message queue, and mirrors the
// queue's visible message into the view model on the main thread.
class InfoBarPresenter : public OsObject, public InfoBarMessaging, public ContentInfoBarMessaging, public InfoBarEventHandling {
public:
    static constexpr double defaultDuration = 3;

    static std::shared_ptr<InfoBarPresenter> create(std::shared_ptr<InfoBarRouting> router,
        std::shared_ptr<BookReaderLayoutController> const& bookLayoutController, std::shared_ptr<InfoBar::MessageQueue> messageQueue);

    void showTimedMessage(InfoBar::Content, std::optional<double> duration = std::nullopt) override;
    void showPersistentMessage(InfoBar::Content) override;
    void removePersistentMessage() override;

    // The engine's side: a plain notice that may wrap.
    void showTimedText(std::string text, std::optional<double> duration, bool showCloseAffordance);
    // The engine's own title is off: the bar draws the title itself.
    void setInfoBarTitleDisabled(bool disabled);
    void setTitleDisabled(bool disabled) override { setInfoBarTitleDisabled(disabled); }

    std::shared_ptr<InfoBarViewModel> const& viewModel() const { return m_viewModel; }
    std::shared_ptr<InfoBar::MessageQueue> const& messageQueue() const { return m_messageQueue; }
    // Whether the last change of the view model's message was animated.
    bool lastChangeAnimated() const { return m_lastChangeAnimated; }
    std::string className() const override { return "InfoBarPresenter"; }

private:
    InfoBarPresenter() = default;
    void startObserving();
    void display(std::shared_ptr<InfoBar::Message> const&);

    std::shared_ptr<InfoBarRouting> m_router;
    std::shared_ptr<InfoBar::MessageQueue> m_messageQueue;
    std::weak_ptr<BookReaderLayoutController> m_bookLayoutController;
    OsAnyCancellable m_messagePublisher;
    std::shared_ptr<InfoBarViewModel> m_viewModel;
    bool m_lastChangeAnimated { false };
};

class InfoBarModuleFactory {
public:
    static std::shared_ptr<InfoBarPresenter> makeInfoBarModule(std::shared_ptr<BookReaderLayoutController> const& bookLayoutController);
};
