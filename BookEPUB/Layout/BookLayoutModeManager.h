#pragma once

#include "BookLayoutModeManaging.h"
#include "BookType.h"
#include "OsCurrentValueSubject.h"

#include <array>
#include <memory>

class BookEntityType;
class OsUserDefaults;
class ReadingAnalyticsEventSubmitting;

// The user's layout mode per kind of book, kept in the user defaults under
// keys shared with the other readers, so one choice applies to every book
// of that kind. A scroll choice takes the book's own scroll orientation.
class BookLayoutModeManager : public BookLayoutModeManaging {
public:
    static constexpr char const* reflowableKey = "RDEpubLayout";
    static constexpr char const* fixedLayoutKey = "RDPictureBookLayoutKey";
    static constexpr char const* pdfKey = "RDPDFLayout";

    BookLayoutModeManager(std::shared_ptr<BookEntityType const> bookEntity, std::shared_ptr<OsUserDefaults> userDefaults,
        std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider);

    // Read from the store on every call.
    BEBookLayoutMode layoutMode() const override;
    // The current mode at once, then every change made through this manager.
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override;
    void updateLayoutMode(BEBookLayoutMode) override;
    void update(BEBookLayoutMode mode) { updateLayoutMode(mode); }

    // The defaults key of a kind of book (rmt shares the reflowable key).
    static char const* key(BookType);

private:
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> const& subject() const;

    std::shared_ptr<BookEntityType const> m_bookEntity;
    std::shared_ptr<OsUserDefaults> m_userDefaults;
    std::shared_ptr<ReadingAnalyticsEventSubmitting> m_analyticsProvider;
    // One per kind of book, made on first demand and never replaced.
    mutable std::array<std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>>, 4> m_subjects;
};
