#include "MWUILibraryItemStateCenter.h"

#include <vector>

std::shared_ptr<MWUILibraryItemStateCenter> MWUILibraryItemStateCenter::initWithProvider(std::weak_ptr<MWUILibraryItemStateProviding> provider)
{
    auto center = std::shared_ptr<MWUILibraryItemStateCenter>(new MWUILibraryItemStateCenter);
    center->m_provider = std::move(provider);
    return center;
}

void MWUILibraryItemStateCenter::setItemsOfInterest(std::set<std::string> identifiers)
{
    {
        std::lock_guard lock(m_lock);
        m_interest = identifiers;
    }
    if (auto provider = m_provider.lock())
        provider->updateInterest(identifiers);
}

std::set<std::string> MWUILibraryItemStateCenter::itemsOfInterest() const
{
    std::lock_guard lock(m_lock);
    return m_interest;
}

MWUILibraryItemState MWUILibraryItemStateCenter::stateForIdentifier(std::string const& identifier)
{
    if (auto provider = m_provider.lock())
        return provider->itemStateWithIdentifier(identifier);
    MWUILibraryItemState state;
    state.itemIdentifier = identifier;
    return state;
}

std::optional<MWUILibraryItemState> MWUILibraryItemStateCenter::lastPushedStateForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_states.find(identifier);
    if (found == m_states.end())
        return std::nullopt;
    return found->second;
}

void MWUILibraryItemStateCenter::updateItemWithIdentifier(std::string const& identifier, MWUILibraryItemState const& state)
{
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_lock);
        m_states[identifier] = state;
        for (auto const& [token, listener] : m_listeners)
            listeners.push_back(listener);
    }
    for (auto const& listener : listeners)
        listener(identifier, state);
}

uint64_t MWUILibraryItemStateCenter::addListener(Listener listener)
{
    std::lock_guard lock(m_lock);
    auto token = m_nextToken++;
    m_listeners[token] = std::move(listener);
    return token;
}

void MWUILibraryItemStateCenter::removeListener(uint64_t token)
{
    std::lock_guard lock(m_lock);
    m_listeners.erase(token);
}
