// PlugEdition in VST 2 hosts we did not write: Ardour's headless plug-in
// scanner and its Lua session runner (Debian package ardour), Qtractor's
// plug-in scanner (package qtractor). Each is given a private folder with the
// edition of a plain build (a sanitizer build gives the one RIV_FOREIGN_HOST_BUILD
// names, as scripts/test does); the session runs on the JACK server of the
// tests (RIV_JACK_RUNNING).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/JackTestServer.h"
#include "support/TestSupport.h"
#include "tests/support/VstScanner.h"
#include "tests/vsti/host/EditionFolder.h"
#include "tests/vsti/host/SongBytes.h"

namespace {

constexpr const char* kLuaRunner = "/usr/bin/ardour7-lua";
constexpr const char* kQtractorScanner = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";
constexpr const char* kInternalError = "Internal error";

// The edition for a foreign host, or empty (the reason in *why).
std::string EditionForForeignHost(std::string* why) {
    const std::string library = rivtest::ForeignHostLibrary(RIV_PLUGEDITION);
    if (library.empty()) *why = "a sanitizer build's edition cannot load into another program: set RIV_FOREIGN_HOST_BUILD";
    else if (access(library.c_str(), R_OK) != 0) *why = library + " not built";
    return why->empty() ? library : std::string();
}

TEST(ForeignHost, ArdourScannerSeesOurInstrument) {
    std::string why;
    const std::string library = EditionForForeignHost(&why);
    if (library.empty()) RIV_FOREIGN_HOST_MISSING(why);
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty()) RIV_FOREIGN_HOST_MISSING("ardour-vst-scanner not installed (Debian package ardour)");
    vstitest::EditionFolder folder(library);
    ASSERT_TRUE(folder.Ok());
    const rivtest::VstScan scan = rivtest::ScanVstPlugin(scanner, folder.Library());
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

using LuaRun = rivtest::ShellRun;

// Runs a Lua script in Ardour's session runner with the plug-in's folder as
// its VST path and everything else of Ardour's in `home`.
LuaRun RunArdourLua(const std::string& home, const std::string& library, const std::string& script) {
    const std::string path = home + "/script.lua";
    std::ofstream(path) << script;
    const std::string vstFolder = std::filesystem::path(library).parent_path().string();
    const std::string cmd = "cd '" + home + "' && HOME='" + home + "' XDG_CACHE_HOME='" + home + "/cache' XDG_CONFIG_HOME='" +
                            home + "/config' LXVST_PATH='" + vstFolder +
                            "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " + kLuaRunner + " '" + path +
                            "' 2>&1";
    return rivtest::RunShell(cmd);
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

// Clients on the JACK server the edition might have opened.
std::vector<std::string> OursAmong(const std::vector<std::string>& clients) {
    std::vector<std::string> ours;
    for (const std::string& c : clients)
        if (c.rfind("Rivuved", 0) == 0) ours.push_back(c);
    return ours;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
}

TEST(ForeignHost, ArdourKeepsTheSongInItsSession) {
    std::string why;
    const std::string library = EditionForForeignHost(&why);
    if (library.empty()) RIV_FOREIGN_HOST_MISSING(why);
    const std::string scanner = rivtest::FindVstScanner();
    if (scanner.empty() || access(kLuaRunner, X_OK) != 0)
        RIV_FOREIGN_HOST_MISSING("Ardour's scanner or ardour7-lua not installed (Debian package ardour)");
    if (!std::getenv("RIV_JACK_RUNNING")) {
        if (std::getenv("RIV_NO_JACK")) GTEST_SKIP() << "RIV_NO_JACK: no JACK server for the session";
        RIV_FOREIGN_HOST_MISSING("the session runs on the JACK server scripts/test starts");
    }
    vstitest::EditionFolder folder(library);
    ASSERT_TRUE(folder.Ok());
    rivtest::TempDir home;
    // Ardour finds VST plug-ins through its scanner's cache.
    ASSERT_EQ(rivtest::ScanVstPlugin(scanner, folder.Library(), home.path()).exitCode, 0);
    // The edition opens no client of its own on Ardour's JACK server.
    rivtest::JackClientWatch watch;
    ASSERT_TRUE(watch.Watching());
    const std::string sessionDir = home.file("song");
    const std::string start = R"lua(AudioEngine:set_backend("JACK", "", "")
AudioEngine:start(false)
)lua";
    const std::string listAndSave = R"lua(
for t in s:get_tracks():iter() do
  local proc = t:nth_plugin(0)
  print("instrument=" .. (proc:isnil() and "none" or proc:display_name()))
end
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
s:save_state("", false, false, false, false, false)
close_session()
print("saved")
)lua";
    const LuaRun made = RunArdourLua(home.path(), folder.Library(), start + "local s = create_session(\"" + sessionDir + R"lua(", "song", 44100)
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
    const LuaRun reopened =
        RunArdourLua(home.path(), folder.Library(), start + "local s = load_session(\"" + sessionDir + "\", \"song\")\n" + listAndSave);
    ASSERT_NE(reopened.output.find("instrument=Orvel Rivuved"), std::string::npos) << reopened.output;
    session = ReadText(sessionFile);
    ASSERT_TRUE(FindChunk(session, &begin, &end)) << session;
    const vstitest::ReadBack back = vstitest::ReadSong(Unbase64(session.substr(begin, end - begin)));
    EXPECT_TRUE(back.loaded);
    EXPECT_EQ(back.title, "Kept by Ardour");

    const std::vector<std::string> ours = OursAmong(watch.Seen());
    EXPECT_TRUE(ours.empty()) << "clients of ours on Ardour's JACK server: " << Joined(ours);
    for (const LuaRun* run : {&made, &reopened}) EXPECT_EQ(run->output.find(kInternalError), std::string::npos) << run->output;
    EXPECT_FALSE(std::filesystem::exists(folder.DataFile("backup.ovm")));
}

// Qtractor's scanner reads "VST:<path>" lines, prints one line per plug-in
// and ends at the end of its input, the edition still open. It must end
// cleanly: its line printed, no internal error, no backup, nothing left
// holding its output (the pipe closes, so the read below ends).
TEST(ForeignHost, QtractorScannerSeesOurInstrumentAndEnds) {
    std::string why;
    const std::string library = EditionForForeignHost(&why);
    if (library.empty()) RIV_FOREIGN_HOST_MISSING(why);
    if (access(kQtractorScanner, X_OK) != 0) RIV_FOREIGN_HOST_MISSING("qtractor_plugin_scan not installed (Debian package qtractor)");
    // With the tests' X display, as on a desktop (where a box once held the scan).
    const std::string video = std::getenv("DISPLAY") ? "x11" : "dummy";
    constexpr int kScans = 3;
    for (int i = 0; i < kScans; ++i) {
        vstitest::EditionFolder folder(library);
        ASSERT_TRUE(folder.Ok());
        const std::string cmd = "cd '" + folder.DataFolder() + "' && echo 'VST:" + folder.Library() +
                                "' | SDL_VIDEODRIVER=" + video + " SDL_AUDIODRIVER=dummy timeout 60 " + kQtractorScanner +
                                " 2>&1";
        const rivtest::ShellRun run = rivtest::RunShell(cmd);
        const std::string& output = run.output;
        EXPECT_TRUE(run.exited && run.code == 0) << output;
        // Name, audio ins:outs, MIDI ins:outs.
        EXPECT_NE(output.find("VST|Orvel Rivuved|0:32|1:0|"), std::string::npos) << output;
        EXPECT_EQ(output.find(kInternalError), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(folder.DataFile("backup.ovm"))) << output;
    }
}

}  // namespace
