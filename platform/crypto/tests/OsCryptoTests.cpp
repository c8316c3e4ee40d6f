#include "OsDigest.h"
#include "OsUUID.h"

#include <gtest/gtest.h>

#include <set>

TEST(OsDigest, KnownVectorsForEveryAlgorithm)
{
    struct Case {
        OsDigestAlgorithm algorithm;
        std::string input;
        char const* hex;
    } cases[] = {
        { OsDigestAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e" },
        { OsDigestAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { OsDigestAlgorithm::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { OsDigestAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { OsDigestAlgorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { OsDigestAlgorithm::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { OsDigestAlgorithm::SHA256, std::string(1000000, 'a'),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(OsDigestHex(c.algorithm, c.input), c.hex);
        EXPECT_EQ(OsDigestHex(c.algorithm, OsData(c.input.begin(), c.input.end())), c.hex);
        EXPECT_EQ(OsDigest(c.algorithm, c.input).size(), OsDigestLength(c.algorithm));

        // The same digest from pieces, and the digester starts over after finishing.
        OsDigester digester(c.algorithm);
        for (size_t i = 0; i < c.input.size(); i += 4099)
            digester.update(std::string_view(c.input).substr(i, 4099));
        EXPECT_EQ(OsHexString(digester.finish()), c.hex);
        digester.update(c.input);
        EXPECT_EQ(OsHexString(digester.finish()), c.hex);
    }
}

TEST(OsUUID, RandomVersionFourUpperCaseAndParsing)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto uuid = OsUUID::random();
        auto text = uuid.uuidString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        EXPECT_EQ(OsUUID::parse(text), uuid);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);

    auto lower = OsUUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_TRUE(OsUUID::parse("00000000-0000-0000-0000-000000000000")->isNil());
    for (auto bad : { "", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
             "E621E1F8-C36C-495A-93FC0-C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E}" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(OsUUID::parse(bad));
    }
    EXPECT_EQ(OsRandomBytes(33).size(), 33u);
    EXPECT_NE(OsRandomBytes(16), OsRandomBytes(16));
}
