#include "InfoBarModule.h"

#include "BookReaderLayoutController.h"
#include "InfoBarViewModel.h"
#include "OsDeclView.h"
#include "OsDispatch.h"
#include "OsPublisherScheduler.h"

std::shared_ptr<InfoBarPresenter> InfoBarModuleFactory::makeInfoBarModule(std::shared_ptr<BookReaderLayoutController> const& bookLayoutController)
{
    return InfoBarPresenter::create(std::make_shared<InfoBarRouter>(), bookLayoutController, InfoBar::MessageQueue::create());
}

std::shared_ptr<InfoBarPresenter> InfoBarPresenter::create(std::shared_ptr<InfoBarRouting> router,
    std::shared_ptr<BookReaderLayoutController> const& bookLayoutController, std::shared_ptr<InfoBar::MessageQueue> messageQueue)
{
    std::shared_ptr<InfoBarPresenter> presenter(new InfoBarPresenter);
    presenter->m_router = std::move(router);
    presenter->m_messageQueue = std::move(messageQueue);
    presenter->m_bookLayoutController = bookLayoutController;
    presenter->m_viewModel = InfoBarViewModel::create();
    OsDispatchQueue::main()->async([presenter] { presenter->startObserving(); });
    return presenter;
}

void InfoBarPresenter::startObserving()
{
    if (auto current = m_messageQueue->currentMessage())
        display(current);
    std::weak_ptr<InfoBarPresenter> weakSelf = sharedAs<InfoBarPresenter>();
    m_messagePublisher = m_messageQueue->currentMessagePublisher()
                             .receiveOn(OsPublisherScheduler(OsDispatchQueue::main()))
                             .sink([weakSelf](std::shared_ptr<InfoBar::Message> const& message) {
                                 if (auto self = weakSelf.lock())
                                     self->display(message);
                             });
}

void InfoBarPresenter::display(std::shared_ptr<InfoBar::Message> const& message)
{
    auto isTitle = [](std::optional<InfoBar::Content> const& content) {
        return content && std::holds_alternative<InfoBar::Content::TitleText>(content->value);
    };
    std::optional<InfoBar::Content> next;
    if (message)
        next = message->content();
    if (auto titlePresenter = infoBarTitlePresenter()) {
        bool wasTitle = isTitle(m_viewModel->message.value());
        bool willBeTitle = isTitle(next);
        if (!wasTitle && willBeTitle)
            titlePresenter->setInfoBarTitle(true, true);
        else if (wasTitle && !willBeTitle)
            titlePresenter->setInfoBarTitle(false, true);
    }
    auto layout = m_bookLayoutController.lock();
    m_lastChangeAnimated = layout && layout->layoutMode() == BEBookLayoutMode::paged;
    if (m_lastChangeAnimated)
        OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { m_viewModel->message.set(next); });
    else
        m_viewModel->message.set(next);
}

void InfoBarPresenter::showTimedMessage(InfoBar::Content content, std::optional<double> duration)
{
    m_messageQueue->addTimedMessage(std::move(content), duration.value_or(defaultDuration));
}

void InfoBarPresenter::showPersistentMessage(InfoBar::Content content)
{
    m_messageQueue->setPersistentMessage(std::move(content));
}

void InfoBarPresenter::removePersistentMessage()
{
    m_messageQueue->removePersistentMessage();
}

void InfoBarPresenter::showTimedText(std::string text, std::optional<double> duration, bool showCloseAffordance)
{
    showTimedMessage(InfoBar::Content::plainText(std::move(text), true, showCloseAffordance, std::nullopt, false), duration);
}

void InfoBarPresenter::setInfoBarTitleDisabled(bool disabled)
{
    m_viewModel->titleIsRenderedExternally.set(!disabled);
}
