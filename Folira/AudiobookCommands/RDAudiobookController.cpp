#include "RDAudiobookController.h"

#include "RDAudiobookPlayer.h"

#include <algorithm>

std::shared_ptr<RDAudiobookController> RDAudiobookController::initWithPlayer(std::shared_ptr<RDAudiobookPlayer> player,
    std::shared_ptr<RDAudiobookSleepTimer> sleepTimer, std::shared_ptr<GZBag> bag, std::shared_ptr<SCABridge> bridge)
{
    auto controller = std::shared_ptr<RDAudiobookController>(new RDAudiobookController);
    controller->m_player = std::move(player);
    controller->m_sleepTimer = std::move(sleepTimer);
    controller->m_bag = std::move(bag);
    controller->m_bridge = std::move(bridge);
    auto weak = controller->weakAs<RDAudiobookController>();
    auto withPlayer = [weak](std::function<void(RDAudiobookPlayer&)> work) {
        return [weak, work = std::move(work)](std::shared_ptr<OsObject> const&) {
            if (auto self = weak.lock(); self && self->m_player)
                work(*self->m_player);
        };
    };
    // States of the player: 2 playing, 3 paused.
    controller->registerAction(RDAudiobookTogglePlayPauseAction,
        withPlayer([](RDAudiobookPlayer& player) { player.setState(player.state() == 2 ? 3 : 2); }));
    auto skipBy = [](double seconds) {
        return [seconds](RDAudiobookPlayer& player) {
            auto book = player.currentAudiobook();
            if (!book)
                return;
            auto position = std::max(0.0, player.positionInCurrentAudiobook() + seconds);
            if (book->duration > 0)
                position = std::min(position, book->duration);
            player.setCurrentAudiobook(book, position);
        };
    };
    controller->registerAction(RDAudiobookSkipForwardAction, withPlayer(skipBy(skipInterval)));
    controller->registerAction(RDAudiobookSkipBackwardAction, withPlayer(skipBy(-skipInterval)));
    return controller;
}

bool RDAudiobookController::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    return OsResponder::canPerformActionWithSender(action, sender) && m_player && m_player->currentAudiobook().has_value();
}
