// PlugEdition in a VST 2 host we did not write: Ardour's headless plug-in
// scanner and its Lua session runner, when Debian's ardour package is
// installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "tests/support/VstScanner.h"
#include "tests/vsti/host/SongBytes.h"

namespace {

constexpr const char* kLuaRunner = "/usr/bin/ardour7-lua";

TEST(ForeignHost, ArdourScannerSeesOurInstrument) {
#ifdef RIV_SANITIZED
    GTEST_SKIP() << "a sanitizer build of the plug-in cannot load into a program built without it";
#endif
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty()) GTEST_SKIP() << "ardour-vst-scanner not installed (Debian package ardour)";
    const rivtest::VstScan scan = rivtest::ScanVstPlugin(scanner, RIV_PLUGEDITION);
    ASSERT_TRUE(scan.ran);
    EXPECT_EQ(scan.exitCode, 0) << scan.output;
    ASSERT_FALSE(scan.info.empty()) << scan.output;
    struct Want {
        const char* key;
        const char* value;
    };
    const Want wants[] = {
        {"name", "Orvel Rivuved"}, {"creator", "Rivuved"},     {"category", "Instrument"},
        {"n_inputs", "0"},         {"n_outputs", "32"},        {"n_midi_inputs", "1"},
        {"is_instrument", "1"},    {"can_process_replace", "1"}, {"has_editor", "0"},
    };
    for (const Want& w : wants) {
        const auto it = scan.info.find(w.key);
        ASSERT_NE(it, scan.info.end()) << w.key << "\n" << scan.output;
        EXPECT_EQ(it->second, w.value) << w.key;
    }
}

// --- a session in Ardour: the instrument on a MIDI track, its song in the project ---

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> Unbase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = std::strchr(kBase64, c);
        if (c == 0 || !at) continue;
        v = v << 6 | uint32_t(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(v >> bits));
        }
    }
    return out;
}

struct LuaRun {
    int exitCode = -1;
    std::string output;
};

// Runs a Lua script in Ardour's session runner with the plug-in's folder as
// its VST path and everything else of Ardour's in `home`.
LuaRun RunArdourLua(const std::string& home, const std::string& script) {
    const std::string path = home + "/script.lua";
    std::ofstream(path) << script;
    const std::string vstFolder = std::filesystem::path(RIV_PLUGEDITION).parent_path().string();
    const std::string cmd = "cd '" + home + "' && HOME='" + home + "' XDG_CACHE_HOME='" + home + "/cache' XDG_CONFIG_HOME='" +
                            home + "/config' LXVST_PATH='" + vstFolder +
                            "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " + kLuaRunner + " '" + path +
                            "' 2>&1";
    LuaRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.output += buf;
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The session file's chunk of our plug-in (base64 text) and where it lies.
bool FindChunk(const std::string& session, size_t* begin, size_t* end) {
    const size_t tag = session.find("<chunk");
    if (tag == std::string::npos) return false;
    *begin = session.find('>', tag);
    *end = session.find("</chunk>", tag);
    if (*begin == std::string::npos || *end == std::string::npos) return false;
    ++*begin;
    return *begin <= *end;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ForeignHost, ArdourKeepsTheSongInItsSession) {
#ifdef RIV_SANITIZED
    GTEST_SKIP() << "a sanitizer build of the plug-in cannot load into a program built without it";
#endif
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty() || access(kLuaRunner, X_OK) != 0)
        GTEST_SKIP() << "Ardour's scanner or ardour7-lua not installed (Debian package ardour)";
    rivtest::TempDir home;
    // Ardour finds VST plug-ins through its scanner's cache.
    ASSERT_EQ(rivtest::ScanVstPlugin(scanner, RIV_PLUGEDITION, home.path()).exitCode, 0);
    const std::string sessionDir = home.file("song");
    const std::string start = R"lua(AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
)lua";
    const std::string listAndSave = R"lua(
for t in s:get_tracks():iter() do
  local proc = t:nth_plugin(0)
  print("instrument=" .. (proc:isnil() and "none" or proc:display_name()))
end
s:save_state("", false, false, false, false, false)
close_session()
print("saved")
)lua";
    const LuaRun made = RunArdourLua(home.path(), start + "local s = create_session(\"" + sessionDir + R"lua(", "song", 48000)
local info = ARDOUR.LuaAPI.new_plugin_info("Orvel Rivuved", ARDOUR.PluginType.LXVST)
if info:isnil() then print("not found") else
  s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
    true, info, nil, nil, 1, "Tracker", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
end
)lua" + listAndSave);
    ASSERT_NE(made.output.find("instrument=Orvel Rivuved"), std::string::npos) << made.output;
    ASSERT_NE(made.output.find("saved"), std::string::npos) << made.output;

    // The project holds the song as our native song file; put another song in its place.
    const std::string sessionFile = sessionDir + "/song.ardour";
    std::string session = ReadText(sessionFile);
    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindChunk(session, &begin, &end)) << session;
    EXPECT_TRUE(vstitest::ReadSong(Unbase64(session.substr(begin, end - begin))).loaded);
    session.replace(begin, end - begin, Base64(vstitest::SongBytes("Kept by Ardour", 150)));
    std::ofstream(sessionFile) << session;

    // Opened again, the project gives the tracker that song, and saving keeps it.
    const LuaRun reopened = RunArdourLua(home.path(), start + "local s = load_session(\"" + sessionDir + "\", \"song\")\n" + listAndSave);
    ASSERT_NE(reopened.output.find("instrument=Orvel Rivuved"), std::string::npos) << reopened.output;
    session = ReadText(sessionFile);
    ASSERT_TRUE(FindChunk(session, &begin, &end)) << session;
    const vstitest::ReadBack back = vstitest::ReadSong(Unbase64(session.substr(begin, end - begin)));
    EXPECT_TRUE(back.loaded);
    EXPECT_EQ(back.title, "Kept by Ardour");
}

}  // namespace
