#include "BookReaderExternalLinks.h"
#include "PLAssetViewController.h"

#include <gtest/gtest.h>

namespace BookReaderExternalLinksTestsDetail {
class LinkShell : public PLAssetViewControllerDelegate {
public:
    std::vector<std::string> opened;
    bool assetViewControllerWillHideAnimated(PLAssetViewController&, bool, bool, std::optional<OsError> const&) override { return true; }
    bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const& url, bool) override
    {
        opened.push_back(url.absoluteString());
        return true;
    }
};

class LinkReader : public PLAssetViewController {
public:
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return nullptr; }
    std::string assetViewControllerAssetID() const override { return "links"; }
    std::string assetViewControllerDisplayTitle() const override { return "Links"; }
};
}

TEST(BookReaderExternalLinks, OnlyWebAndMailAddressesFollowedByAPersonReachTheShell)
{
    using namespace BookReaderExternalLinksTestsDetail;
    struct Case {
        char const* url;
        bool gesture;
        bool opened;
    };
    Case const cases[] = {
        { "https://example.org/notes", true, true },
        { "HTTP://example.org/", true, true },
        { "mailto:author@example.org", true, true },
        { "https://example.org/notes", false, false },
        { "folira://open?assetID=1", true, false },
        { "file:///etc/passwd", true, false },
        { "javascript:alert(1)", true, false },
        { "ftp://example.org/book", true, false },
    };
    LinkShell shell;
    LinkReader reader;
    for (auto const& c : cases) {
        auto url = OsURL::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        shell.opened.clear();
        EXPECT_EQ(bookReaderRequestOpenURL(&shell, reader, *url, c.gesture), c.opened) << c.url;
        EXPECT_EQ(shell.opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    EXPECT_FALSE(bookReaderRequestOpenURL(nullptr, reader, *OsURL::parse("https://example.org"), true));
}
