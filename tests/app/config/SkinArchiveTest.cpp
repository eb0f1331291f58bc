// Skin archives: version markers, the default-skin checks and fallback, and
// which archive each bitmap comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "app/config/SkinArchive.h"
#include "app/shell/AppGlobals.h"
#include "engine/core/FileStream.h"
#include "engine/core/PackFile.h"
#include "platform/fs/Fs.h"
#include "support/TestSupport.h"

namespace {

using rivtest::Bytes;
using rivtest::TempDir;

// A pack whose first entry is the marker, followed by one small bitmap entry.
std::vector<uint8_t> SkinPack(const std::string& marker, const std::string& payload = "pixels") {
    // The layout is a 4-byte entry count, then one 38-byte record per entry (30-byte name, 4-byte
    // offset, 4-byte size), then the data. With two entries the data starts at 4 + 2 * 38 = 80.
    Bytes b;
    b.u32(2);
    const uint32_t data = 4 + 2 * 38;
    // The marker entry has size 0, so it can share offset 80 with the bitmap without claiming any
    // bytes. It has to stay first, since these tests treat the first entry's name as the version
    // marker.
    b.str(marker, 30).u32(data).u32(0);
    b.str("skin\\Misc\\cursor.tga", 30).u32(data).u32(uint32_t(payload.size()));
    b.raw(payload.data(), payload.size());
    return b.vec();
}

// Each test runs inside its own temporary folder with an empty Skins folder, and the application
// globals point at the fixture's config and folder. Relative paths such as "Skins/Old.ovs"
// therefore resolve only between SetUp and TearDown.
class SkinArchives : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the folder changes, because TearDown has to return to it.
        m_previousDir = plat::GetCurrentFolder();
        ASSERT_TRUE(plat::SetCurrentFolder(m_dir.path()));
        std::filesystem::create_directory("Skins");
        m_pConfig = &m_config;
        m_szStartDir = m_dir.path();
    }
    void TearDown() override {
        // The archives are closed while the globals and the temporary folder are still in place.
        CloseSkinArchives();
        m_pConfig = nullptr;
        m_szStartDir.clear();
        // The process leaves the temporary folder here, before m_dir is destructed along with the
        // fixture.
        plat::SetCurrentFolder(m_previousDir);
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(rivtest::WriteFileBytes("Skins/" + name, bytes));
    }
    // The payload of the bitmap entry in pack.
    static std::string Payload(PackFile* pack) {
        // A null pack and a pack without the entry both give "", so a failed lookup shows up as a
        // text mismatch and not as a crash.
        if (!pack || !pack->Select("skin\\Misc\\cursor.tga")) return "";
        char buf[4] = {};
        // Exactly three bytes are read, which is why the tests use three-letter payloads such as
        // "def" and "old".
        return pack->Read(buf, 3) ? std::string(buf, 3) : "";
    }

    TempDir m_dir;
    std::string m_previousDir;
    GConfig m_config;
};

TEST_F(SkinArchives, VersionMarkers) {
    struct Case {
        std::string marker;
        int32_t version;
    };
    // A marker matches when the entry name begins with it, case included. "Version076" is one
    // letter short of "Version076w" and fails, while "Version081beta" passes because the extra
    // letters are not compared.
    const std::vector<Case> cases = {
        {"skin\\Version076w", 7600},
        {"skin\\Version078", 7800},
        {"skin\\Version081", 8100},
        {"skin\\Version081beta", 8100},   // compared over the marker's own length
        {"skin\\Version076", -1},
        {"skin\\Version080", -1},
        {"Skin\\Version081", -1},
        {"skin\\Misc\\cursor.tga", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        Put("Test.ovs", SkinPack(c.marker));
        EXPECT_EQ(GetSkinVersion("Skins/Test.ovs"), c.version);
    }
    EXPECT_EQ(GetSkinVersion("Skins/Missing.ovs"), -1);
    EXPECT_EQ(GetSkinVersion("Skins"), -1);
    // The file is 4 + 9 = 13 bytes long and ends inside the 30-byte name, so there is no complete
    // marker to compare.
    Put("Short.ovs", Bytes().u32(1).str("skin\\Vers", 9).vec());
    EXPECT_EQ(GetSkinVersion("Skins/Short.ovs"), -1);
    Put("Empty.ovs", {});
    EXPECT_EQ(GetSkinVersion("Skins/Empty.ovs"), -1);

    Put("Test.ovs", SkinPack("skin\\Version078"));
    FileStream* f = FileOpen("Skins/Test.ovs", "rb");
    ASSERT_NE(f, nullptr);
    // All three checks use one open stream, so the answer must not depend on where the previous
    // call left the read position.
    EXPECT_TRUE(HasSkinMarker(f, "skin\\Version078"));
    EXPECT_TRUE(HasSkinMarker(f, "skin\\Version07"));
    EXPECT_FALSE(HasSkinMarker(f, "skin\\Version081"));
    FileClose(f);
    delete f;
    EXPECT_FALSE(HasSkinMarker(nullptr, "skin\\Version078"));
}

TEST_F(SkinArchives, MinimumVersionsOfBitmaps) {
    // Each row pairs bitmap ids with the lowest skin version that supplies them. Neighbours such
    // as 42 (7800) and 43 (0) pin the edges of the ranges.
    const std::vector<std::pair<std::vector<int>, int32_t>> table = {
        {{0, 43, 44, 115, 119, 121, 150, 189, 389, 500, -1}, 0},
        {{1, 6, 9, 10, 13, 20, 23, 40, 45, 76, 81, 82, 120, 190, 194}, 7600},
        {{11, 12, 21, 22, 41, 42, 77, 80, 83, 114, 191, 193, 195, 300, 386}, 7800},
        {{7, 8, 387, 388}, 8100},
    };
    for (const auto& [ids, version] : table) {
        for (int id : ids) EXPECT_EQ(SkinMinimumVersion(id), version) << id;
    }
}

TEST_F(SkinArchives, OlderConfiguredSkinGivesOnlyWhatItHas) {
    Put("Default.ovs", SkinPack("skin\\Version081", "def"));
    Put("Old.ovs", SkinPack("skin\\Version078", "old"));
    m_config.SetSkinName("Old.ovs");
    // Null means success; otherwise the function returns the message text.
    ASSERT_EQ(OpenSkinArchives(), nullptr);
    EXPECT_EQ(m_nSkinVersion, 7800);
    EXPECT_STREQ(m_config.SKIN, "Old.ovs");
    ASSERT_NE(m_pSkinPack, nullptr);
    ASSERT_NE(m_pDefaultSkinPack, nullptr);
    EXPECT_EQ(Payload(m_pSkinPack), "old");
    EXPECT_EQ(Payload(m_pDefaultSkinPack), "def");
    // A 7800 skin covers ids whose minimum is 7600 (1, 120) or 7800 (11, 386).
    for (int id : {1, 120, 11, 386}) EXPECT_EQ(SelectSkinPack(id), m_pSkinPack) << id;
    // The first four ids need 8100, which is above 7800. The last three have minimum 0, which
    // sends them to the default skin.
    for (int id : {7, 8, 387, 388, 0, 150, 389}) EXPECT_EQ(SelectSkinPack(id), m_pDefaultSkinPack) << id;
}

TEST_F(SkinArchives, CurrentSkinStillLeavesUnversionedBitmapsToTheDefault) {
    Put("Default.ovs", SkinPack("skin\\Version081", "def"));
    Put("New.ovs", SkinPack("skin\\Version081", "new"));
    m_config.SetSkinName("New.ovs");
    ASSERT_EQ(OpenSkinArchives(), nullptr);
    EXPECT_EQ(m_nSkinVersion, 8100);
    EXPECT_EQ(SelectSkinPack(7), m_pSkinPack);
    // Id 150 has minimum 0. A bare "version >= minimum" test would pick the configured skin here,
    // so 0 needs its own case.
    EXPECT_EQ(SelectSkinPack(150), m_pDefaultSkinPack);
}

TEST_F(SkinArchives, SkinWithoutKnownMarkerIsUsedForNothing) {
    Put("Default.ovs", SkinPack("skin\\Version081", "def"));
    Put("Odd.ovs", SkinPack("skin\\Version090", "odd"));
    m_config.SetSkinName("Odd.ovs");
    ASSERT_EQ(OpenSkinArchives(), nullptr);
    // An unknown marker does not make opening fail. The version becomes -1 and even id 1, with the
    // low minimum 7600, goes to the default.
    EXPECT_EQ(m_nSkinVersion, -1);
    for (int id : {1, 7, 11, 150}) EXPECT_EQ(SelectSkinPack(id), m_pDefaultSkinPack) << id;
}

TEST_F(SkinArchives, MissingConfiguredSkinFallsBackToDefaultAndIsSaved) {
    Put("Default.ovs", SkinPack("skin\\Version081", "def"));
    for (const char* skin : {"Gone.ovs", ""}) {
        SCOPED_TRACE(skin);
        // Each round starts with no archives open, so the second name is not judged on what the
        // first one left behind.
        CloseSkinArchives();
        m_config.SetSkinName(skin);
        ASSERT_EQ(OpenSkinArchives(), nullptr);
        EXPECT_STREQ(m_config.SKIN, "Default.ovs");
        EXPECT_EQ(m_nSkinVersion, 8100);
        ASSERT_NE(m_pSkinPack, nullptr);
        // The default file is opened twice here, giving two separate pack objects for the same
        // archive.
        EXPECT_NE(m_pSkinPack, m_pDefaultSkinPack);
        EXPECT_EQ(Payload(m_pSkinPack), "def");
    }

    // The next settings save writes the default skin's name.
    ASSERT_EQ(plat::SetCurrentFolder(m_previousDir), true);
    ASSERT_EQ(SaveConfigFiles(), 0);
    GConfig back;
    ASSERT_EQ(back.LoadAll(StartDirPath("Orvel.cfg").c_str(), StartDirPath("Keyb.cfg").c_str()), 0);
    EXPECT_STREQ(back.SKIN, "Default.ovs");
    std::vector<uint8_t> text = rivtest::ReadFileBytes(m_dir.file("Orvel.cfg"));
    // The leading newline ties the match to the start of a line, and the space before the last
    // newline is part of the expected format.
    EXPECT_NE(std::string(text.begin(), text.end()).find("\n#SKIN \"Default.ovs\" \n"), std::string::npos);
    EXPECT_EQ(plat::GetCurrentFolder(), m_previousDir);
}

TEST_F(SkinArchives, DefaultSkinProblemsStopTheStart) {
    m_config.SetSkinName("Default.ovs");
    // No Default.ovs has been written yet, so opening stops at the missing file.
    EXPECT_STREQ(OpenSkinArchives(), "Can't open Default skin file\n");
    EXPECT_EQ(m_pDefaultSkinPack, nullptr);

    // Known but older markers are refused like an unknown one: the default has to supply the
    // bitmaps that need 8100.
    for (const char* marker : {"skin\\Version078", "skin\\Version076w", "skin\\Other"}) {
        SCOPED_TRACE(marker);
        Put("Default.ovs", SkinPack(marker));
        EXPECT_STREQ(OpenSkinArchives(), "Default skin file incompatible\n");
        EXPECT_EQ(m_pDefaultSkinPack, nullptr);
        EXPECT_EQ(m_pSkinPack, nullptr);
    }
}

TEST_F(SkinArchives, InstallReplacesTheConfiguredSkin) {
    Put("Default.ovs", SkinPack("skin\\Version081", "def"));
    Put("Old.ovs", SkinPack("skin\\Version076w", "old"));
    m_config.SetSkinName("Default.ovs");
    ASSERT_EQ(OpenSkinArchives(), nullptr);
    EXPECT_TRUE(CheckSkinFile("Skins/Old.ovs"));

    // The test never deletes this pack; once installed it is the global skin pack that TearDown
    // closes.
    PackFile* pack = new PackFile("Skins/Old.ovs");
    InstallSkinPack(pack, "Skins/Old.ovs");
    EXPECT_EQ(m_pSkinPack, pack);
    EXPECT_EQ(m_nSkinVersion, 7600);
    EXPECT_EQ(SelectSkinPack(1), pack);
    EXPECT_EQ(SelectSkinPack(11), m_pDefaultSkinPack);
    // Installing the same archive again keeps it.
    InstallSkinPack(pack, "Skins/Old.ovs");
    // Reading the payload shows that the second install did not release the very pack it was
    // given.
    EXPECT_EQ(Payload(m_pSkinPack), "old");
}

}  // namespace
