#pragma once

#include "OsObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class HXCFI;
class OsViewController;

// A position in a reflowable book.
class HXEPubBookPosition {
public:
    static std::shared_ptr<HXEPubBookPosition> positionWithCFI(std::shared_ptr<HXCFI const> cfi);
    std::shared_ptr<HXCFI const> const& cfi() const { return m_cfi; }
    std::string cfiString() const;

private:
    std::shared_ptr<HXCFI const> m_cfi;
};

// A stretch of a book between two positions.
class HXBookSection {
public:
    static std::shared_ptr<HXBookSection> bookSectionWithStartPosition(std::shared_ptr<HXEPubBookPosition> start,
        std::shared_ptr<HXEPubBookPosition> end);
    std::shared_ptr<HXEPubBookPosition> const& startPosition() const { return m_start; }
    std::shared_ptr<HXEPubBookPosition> const& endPosition() const { return m_end; }

private:
    std::shared_ptr<HXEPubBookPosition> m_start;
    std::shared_ptr<HXEPubBookPosition> m_end;
};

// Where an experience sits in a book, and how sure the store is of it.
struct HXAugmentedExperiencePoint {
    std::shared_ptr<HXEPubBookPosition> experiencePoint;
    float confidence { 1.0f };
    std::shared_ptr<HXBookSection> validRange;
};

// Presents one type of experience when the position processor decides to.
class HXAugmentedExperiencePresenter {
public:
    virtual ~HXAugmentedExperiencePresenter() = default;
};

// The presenters known for each experience type.
class HXAugmentedExperienceRegistry {
public:
    static HXAugmentedExperienceRegistry& shared();
    // Nothing when no presenter is registered for the type.
    std::shared_ptr<HXAugmentedExperiencePresenter> presenterForExperienceType(int64_t type) const;
    void registerPresenter(int64_t type, std::shared_ptr<HXAugmentedExperiencePresenter>);

private:
    mutable std::mutex m_mutex;
    std::map<int64_t, std::shared_ptr<HXAugmentedExperiencePresenter>> m_presenters;
};

// Something the reader may present at a point of a book (kind 0: the end of the book).
struct HXAugmentedExperience {
    std::optional<HXAugmentedExperiencePoint> location;
    std::shared_ptr<HXAugmentedExperiencePresenter> presenter;
    double delay { 0 };
    int64_t kind { 0 };
    bool enabled { true };
    bool skipToast { false };
    std::optional<std::string> version;
    bool pageProgressionIsRTL { false };
};

class HXBookPositionEmitting;

// Told of milestones and section changes of one open book.
class HXBookPositionProcessing {
public:
    virtual ~HXBookPositionProcessing() = default;
    virtual void emitterBookMilestoneReached(HXBookPositionEmitting&, int64_t /*milestone*/) { }
    virtual void emitterBookSectionChanged(HXBookPositionEmitting&, HXBookSection const&) { }
};

// An object whose reading position a processor follows.
class HXBookPositionEmitting {
public:
    virtual ~HXBookPositionEmitting() = default;
    virtual std::shared_ptr<HXBookPositionProcessing> bookPositionProcessor() const = 0;
    virtual void setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing>) = 0;
};

// Decides, from the milestones and sections it hears, when an experience is
// due. This build keeps what it heard and presents nothing of its own.
class HXAugmentedExperienceManager : public OsObject, public HXBookPositionProcessing {
public:
    static constexpr char const* featureDomain = "Hexcore";
    static constexpr char const* endOfBookFeature = "EndOfBookExperience";
    static std::shared_ptr<HXAugmentedExperienceManager> create();
    // Declares the flag (on when shipping) the first time it is asked.
    static bool endOfBookExperienceFeatureEnabled();

    std::shared_ptr<OsViewController> presentationViewController() const { return m_presentationViewController.lock(); }
    void setPresentationViewController(std::weak_ptr<OsViewController> controller) { m_presentationViewController = std::move(controller); }
    std::optional<std::string> const& storeID() const { return m_storeID; }
    void setStoreID(std::optional<std::string> storeID) { m_storeID = std::move(storeID); }
    void addExperience(HXAugmentedExperience experience) { m_experiences.push_back(std::move(experience)); }
    std::vector<HXAugmentedExperience> const& experiences() const { return m_experiences; }

    void emitterBookMilestoneReached(HXBookPositionEmitting&, int64_t milestone) override { m_milestones.push_back(milestone); }
    void emitterBookSectionChanged(HXBookPositionEmitting&, HXBookSection const& section) override;
    std::vector<int64_t> const& milestones() const { return m_milestones; }
    // Each section as its start and end CFI strings.
    std::vector<std::pair<std::string, std::string>> const& sections() const { return m_sections; }

private:
    HXAugmentedExperienceManager() = default;
    std::weak_ptr<OsViewController> m_presentationViewController;
    std::optional<std::string> m_storeID;
    std::vector<HXAugmentedExperience> m_experiences;
    std::vector<int64_t> m_milestones;
    std::vector<std::pair<std::string, std::string>> m_sections;
};
