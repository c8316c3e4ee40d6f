#include "OsDevice.h"
#include "OsDeviceFolder.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Sets an environment variable for a scope and puts the old value back.
class OsDeviceTestsEnvironment {
public:
    OsDeviceTestsEnvironment(char const* name, char const* value)
        : m_name(name)
    {
        if (auto old = ::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~OsDeviceTestsEnvironment()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

namespace fs = std::filesystem;

TEST(OsDeviceFolder, FollowsFoliraHomeAtEveryCallAndCreatesFoldersOnDemand)
{
    auto first = OsTestMakeTemporaryFolder("first");
    auto second = OsTestMakeTemporaryFolder("second");
    {
        OsDeviceTestsEnvironment home("FOLIRA_HOME", first.c_str());
        EXPECT_EQ(OsDeviceFolder::rootPath(), first.string());
        EXPECT_EQ(OsDeviceFolder::documentsPath(), (first / "Documents").string());
        EXPECT_TRUE(fs::is_directory(first / "Documents"));
        EXPECT_EQ(OsDeviceFolder::applicationSupportPath(), (first / "Library/Application Support").string());
        EXPECT_TRUE(fs::is_directory(first / "Library/Application Support"));
    }
    {
        OsDeviceTestsEnvironment home("FOLIRA_HOME", second.c_str());
        EXPECT_EQ(OsDeviceFolder::cachesPath(), (second / "Library/Caches").string());
        EXPECT_EQ(OsDeviceFolder::preferencesPath(), (second / "Library/Preferences").string());
        EXPECT_EQ(OsDeviceFolder::temporaryPath(), (second / "tmp").string());
        EXPECT_EQ(*OsDeviceFolder::applicationGroupContainerPath(OsFoliraApplicationGroupIdentifier),
            (second / "AppGroups/group.com.kestrane.Folira").string());
        EXPECT_EQ(*OsDeviceFolder::cloudDocumentsContainerPath(), (second / "CloudDocuments/Nimbra.com.kestrane.Folira").string());
        EXPECT_TRUE(fs::is_directory(second / "CloudDocuments/Nimbra.com.kestrane.Folira"));
    }
}

TEST(OsDeviceFolder, RootFallsBackToTheDataHome)
{
    auto data = OsTestMakeTemporaryFolder("xdg");
    auto home = OsTestMakeTemporaryFolder("home");
    OsDeviceTestsEnvironment noFoliraHome("FOLIRA_HOME", nullptr);
    OsDeviceTestsEnvironment userHome("HOME", home.c_str());
    {
        OsDeviceTestsEnvironment dataHome("XDG_DATA_HOME", data.c_str());
        EXPECT_EQ(OsDeviceFolder::rootPath(), (data / "folira").string());
    }
    {
        // A relative data home is not valid and is ignored.
        OsDeviceTestsEnvironment dataHome("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(OsDeviceFolder::rootPath(), (home / ".local/share/folira").string());
    }
}

TEST(OsDeviceFolder, RoundaboutRootsAreNormalized)
{
    auto folder = OsTestMakeTemporaryFolder("root");
    auto roundabout = folder.string() + "/./sub/../";
    OsDeviceTestsEnvironment home("FOLIRA_HOME", roundabout.c_str());
    EXPECT_EQ(OsDeviceFolder::rootPath(), folder.string());
}

TEST(OsDeviceFolder, RefusesIdentifiersThatAreNotOneFolderName)
{
    for (auto identifier : { ".", "..", "group.a/../../escape", "a/b" }) {
        SCOPED_TRACE(identifier);
        EXPECT_FALSE(OsDeviceFolder::applicationGroupContainerPath(identifier));
        EXPECT_FALSE(OsDeviceFolder::cloudDocumentsContainerPath(identifier));
    }
    EXPECT_FALSE(OsDeviceFolder::applicationGroupContainerPath(""));
    EXPECT_FALSE(fs::exists(OsTestDeviceFolder().parent_path() / "escape"));
}

TEST(OsDeviceFolder, IdentityNamesTheCanonicalFolder)
{
    auto first = OsTestMakeTemporaryFolder("one");
    auto second = OsTestMakeTemporaryFolder("two");
    auto link = first.parent_path() / "link-to-one";
    fs::create_directory_symlink(first, link);

    std::string firstIdentity, secondIdentity, linkIdentity;
    {
        OsDeviceTestsEnvironment home("FOLIRA_HOME", first.c_str());
        firstIdentity = OsDeviceFolder::identity();
    }
    {
        OsDeviceTestsEnvironment home("FOLIRA_HOME", second.c_str());
        secondIdentity = OsDeviceFolder::identity();
    }
    {
        OsDeviceTestsEnvironment home("FOLIRA_HOME", link.c_str());
        linkIdentity = OsDeviceFolder::identity();
    }
    EXPECT_NE(firstIdentity, secondIdentity);
    EXPECT_EQ(firstIdentity, linkIdentity);
    EXPECT_EQ(firstIdentity.size(), 16u);
}

TEST(OsDevice, ProfileIsATabletUnlessThePhoneIsAskedFor)
{
    {
        OsDeviceTestsEnvironment device("FOLIRA_DEVICE", nullptr);
        auto profile = OsDevice::profile();
        EXPECT_EQ(profile.idiom, OsUserInterfaceIdiom::Pad);
        EXPECT_EQ(profile.screenSize, (OsSize { 1180, 820 }));
        EXPECT_EQ(profile.screenScale, 2);
        EXPECT_TRUE(profile.isLandscape());
        EXPECT_EQ(profile.layoutDirection, OsUserInterfaceLayoutDirection::LeftToRight);
        EXPECT_EQ(OsDevice::model(), "Tablet");
    }
    {
        OsDeviceTestsEnvironment device("FOLIRA_DEVICE", "phone");
        auto profile = OsDevice::profile();
        EXPECT_EQ(profile.idiom, OsUserInterfaceIdiom::Phone);
        EXPECT_EQ(profile.screenSize, (OsSize { 390, 844 }));
        EXPECT_EQ(profile.screenScale, 3);
        EXPECT_EQ(profile.orientation, OsDeviceOrientation::Portrait);
        EXPECT_TRUE(OsDevice::isPhone());
    }
}

TEST(OsDevice, TestHooksReplaceTheProfileAndTheUnlockState)
{
    OsDeviceTestsEnvironment device("FOLIRA_DEVICE", nullptr);
    auto custom = OsDeviceProfile::tablet();
    custom.orientation = OsDeviceOrientation::Portrait;
    custom.screenSize = { 820, 1180 };
    custom.layoutDirection = OsUserInterfaceLayoutDirection::RightToLeft;
    OsDevice::setProfileForTesting(custom);
    EXPECT_EQ(OsDevice::profile(), custom);
    EXPECT_EQ(OsDevice::screenBounds(), OsRect(0, 0, 820, 1180));
    OsDevice::setProfileForTesting(std::nullopt);
    EXPECT_EQ(OsDevice::profile(), OsDeviceProfile::tablet());

    EXPECT_TRUE(OsDevice::hasBeenUnlockedSinceBoot());
    OsDevice::setHasBeenUnlockedSinceBootForTesting(false);
    EXPECT_FALSE(OsDevice::hasBeenUnlockedSinceBoot());
    OsDevice::setHasBeenUnlockedSinceBootForTesting(true);
}

TEST(OsDevice, SystemVersionComesFromTheVersionIDOfOsRelease)
{
    struct Case {
        char const* text;
        char const* version;
    } cases[] = {
        { "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "12" },
        { "VERSION_ID=24.04\n", "24.04" },
        { "  VERSION_ID='3.19.1'  \r\n", "3.19.1" },
        { "VERSION=\"rolling\"\nID=arch\n", "0" },
        { "", "0" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OsDevice::versionIDFromOSRelease(c.text), c.version);
    }
    EXPECT_FALSE(OsDevice::systemVersion().empty());
    EXPECT_FALSE(OsDevice::buildVersion().empty());
}
