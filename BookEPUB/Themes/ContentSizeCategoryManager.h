#pragma once

#include "ContentSizeCategoryProviding.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"
#include "OsPassthroughSubject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEObservableTraitCollection;
class OsUserDefaults;

// The text-size category with the reader's override, on a ladder of fifteen
// categories.
class ContentSizeCategoryManaging : public ContentSizeCategoryProviding {
public:
    virtual std::vector<std::string> const& allContentSizeCategories() const = 0;
    virtual bool canDecreaseContentSize() const = 0;
    virtual void decreaseContentSize() = 0;
    virtual bool canIncreaseContentSize() const = 0;
    virtual void increaseContentSize() = 0;
    virtual bool canResetContentSize() const = 0;
    virtual void resetContentSize() = 0;
    // "3 of 15"; none when the category is not on the ladder.
    virtual std::optional<std::string> accessibilityDescriptionOfContentSize() const = 0;
};

// The category the reader uses for the book's text: the trait collection's
// preferred category, unless the reader stepped the size along the ladder
// (the override, kept in the defaults for every book).
class ContentSizeCategoryManager : public OsObject, public ContentSizeCategoryManaging {
public:
    static constexpr char const* overrideKey = "ContentSizeCategoryManager.overrideKey";
    // The ladder: the platform's twelve categories, then three of our own
    // that only the override selects.
    static std::vector<std::string> const& ladder();

    static std::shared_ptr<ContentSizeCategoryManager> create(std::shared_ptr<BEObservableTraitCollection> traitCollection,
        std::shared_ptr<OsUserDefaults> userDefaults);

    std::string contentSizeCategory() const override { return m_contentSizeCategory; }
    OsPublisher<std::string> contentSizeCategoryPublisher() const override { return m_subject->eraseToAnyPublisher(); }
    std::vector<std::string> const& allContentSizeCategories() const override { return ladder(); }
    bool canDecreaseContentSize() const override { return step(-1).has_value(); }
    void decreaseContentSize() override;
    bool canIncreaseContentSize() const override { return step(+1).has_value(); }
    void increaseContentSize() override;
    bool canResetContentSize() const override;
    void resetContentSize() override { setOverride(std::nullopt); }
    std::optional<std::string> accessibilityDescriptionOfContentSize() const override;

    std::string const& traitCollectionContentSizeCategory() const { return m_traitCollectionContentSizeCategory; }

private:
    explicit ContentSizeCategoryManager(std::shared_ptr<OsUserDefaults> userDefaults);
    void observe(std::shared_ptr<BEObservableTraitCollection> const&);
    void setContentSizeCategory(std::string const&);
    // The stored override when it is a category of the ladder. A stored text
    // off the ladder (a damaged file, another program's write) would size
    // the text at 1 point; it counts as no override.
    std::optional<std::string> storedOverride() const;
    void setOverride(std::optional<std::string> const&);
    std::optional<std::string> step(int offset) const;

    std::shared_ptr<OsUserDefaults> m_userDefaults;
    std::string m_traitCollectionContentSizeCategory { "OsContentSizeCategoryMedium" };
    std::string m_contentSizeCategory { "OsContentSizeCategoryMedium" };
    std::vector<OsAnyCancellable> m_subscribers;
    std::shared_ptr<OsPassthroughSubject<std::string>> m_subject;
};
