#pragma once

#include "OsResponder.h"

#include <memory>

class GZBag;
class RDAudiobookPlayer;
class RDAudiobookSleepTimer;
class SCABridge;

inline constexpr char const* RDAudiobookTogglePlayPauseAction = "folira_audiobookTogglePlayPause:";
inline constexpr char const* RDAudiobookSkipForwardAction = "folira_audiobookSkipForward:";
inline constexpr char const* RDAudiobookSkipBackwardAction = "folira_audiobookSkipBackward:";

// The audiobook commands of the menus and keyboard (play and skip): the
// target of those actions while an audiobook is current.
class RDAudiobookController : public OsResponder {
public:
    static std::shared_ptr<RDAudiobookController> initWithPlayer(std::shared_ptr<RDAudiobookPlayer> player,
        std::shared_ptr<RDAudiobookSleepTimer> sleepTimer, std::shared_ptr<GZBag> bag, std::shared_ptr<SCABridge> bridge);

    std::shared_ptr<OsObject> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsObject> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<RDAudiobookPlayer> const& player() const { return m_player; }

    // The audiobook commands, only while the player has an audiobook.
    bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const override;
    bool canPerformAction(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
    {
        return canPerformActionWithSender(action, sender);
    }
    std::string className() const override { return "RDAudiobookController"; }

    static constexpr double skipInterval = 15;

private:
    RDAudiobookController() = default;
    std::shared_ptr<RDAudiobookPlayer> m_player;
    std::shared_ptr<RDAudiobookSleepTimer> m_sleepTimer;
    std::shared_ptr<GZBag> m_bag;
    std::shared_ptr<SCABridge> m_bridge;
    std::weak_ptr<OsObject> m_delegate;
};
