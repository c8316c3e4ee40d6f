#include "RDAudiobookController.h"

#include "RDAudiobookPlayer.h"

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
    controller->registerAction(RDAudiobookTogglePlayPauseAction, withPlayer([](RDAudiobookPlayer& player) {
        if (player.isPlaying())
            player.pause();
        else
            player.play();
    }));
    controller->registerAction(RDAudiobookSkipForwardAction, withPlayer([](RDAudiobookPlayer& player) { player.skipBy(skipInterval); }));
    controller->registerAction(RDAudiobookSkipBackwardAction, withPlayer([](RDAudiobookPlayer& player) { player.skipBy(-skipInterval); }));
    controller->registerAction(RDAudiobookIncreaseRateAction, withPlayer([](RDAudiobookPlayer& player) { player.setRate(player.rate() + rateStep); }));
    controller->registerAction(RDAudiobookDecreaseRateAction, withPlayer([](RDAudiobookPlayer& player) { player.setRate(player.rate() - rateStep); }));
    return controller;
}

bool RDAudiobookController::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    return OsResponder::canPerformActionWithSender(action, sender) && m_player && m_player->currentAssetID().has_value();
}
