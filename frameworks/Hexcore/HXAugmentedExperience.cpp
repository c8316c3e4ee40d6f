#include "HXAugmentedExperience.h"

#include "HXCFI.h"
#include "OsFeatureFlags.h"

std::shared_ptr<HXEPubBookPosition> HXEPubBookPosition::positionWithCFI(std::shared_ptr<HXCFI const> cfi)
{
    auto position = std::make_shared<HXEPubBookPosition>();
    position->m_cfi = std::move(cfi);
    return position;
}

std::string HXEPubBookPosition::cfiString() const
{
    return m_cfi ? m_cfi->string() : std::string();
}

std::shared_ptr<HXBookSection> HXBookSection::bookSectionWithStartPosition(std::shared_ptr<HXEPubBookPosition> start,
    std::shared_ptr<HXEPubBookPosition> end)
{
    auto section = std::make_shared<HXBookSection>();
    section->m_start = std::move(start);
    section->m_end = std::move(end);
    return section;
}

HXAugmentedExperienceRegistry& HXAugmentedExperienceRegistry::shared()
{
    static HXAugmentedExperienceRegistry registry;
    return registry;
}

std::shared_ptr<HXAugmentedExperiencePresenter> HXAugmentedExperienceRegistry::presenterForExperienceType(int64_t type) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_presenters.find(type);
    return found == m_presenters.end() ? nullptr : found->second;
}

void HXAugmentedExperienceRegistry::registerPresenter(int64_t type, std::shared_ptr<HXAugmentedExperiencePresenter> presenter)
{
    std::lock_guard lock(m_mutex);
    m_presenters[type] = std::move(presenter);
}

std::shared_ptr<HXAugmentedExperienceManager> HXAugmentedExperienceManager::create()
{
    return std::shared_ptr<HXAugmentedExperienceManager>(new HXAugmentedExperienceManager);
}

bool HXAugmentedExperienceManager::endOfBookExperienceFeatureEnabled()
{
    static std::once_flag declared;
    std::call_once(declared, [] { OsFeatureFlags::declare(featureDomain, endOfBookFeature, true); });
    return OsFeatureFlags::isEnabled(featureDomain, endOfBookFeature);
}

void HXAugmentedExperienceManager::emitterBookSectionChanged(HXBookPositionEmitting&, HXBookSection const& section)
{
    auto text = [](std::shared_ptr<HXEPubBookPosition> const& position) { return position ? position->cfiString() : std::string(); };
    m_sections.emplace_back(text(section.startPosition()), text(section.endPosition()));
}
