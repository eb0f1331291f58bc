/*
 * Gives Lua scripts control of the global sound player through one OVPlayer class. Init uses or
 * creates the player, starts an output device and makes the arrays for waveform data; End, or the
 * collection of the last script object, takes down a player created here. In between, most methods
 * pass through WithPlayer, which warns and does nothing without a player, and then load, save,
 * play, seek, mute or copy rendered sound into the arrays. Script objects hold no state of their
 * own; they share g_player.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/files/SongSaver.h"
#include "engine/mixer/EngineFrame.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "script/app/PlayerMessages.h"
#include "script/core/OVDictionary.h"
#include "script/core/ScriptLog.h"
#include "script/data/OVArray.h"
#include "script/engine/EngineWrappers.h"

namespace {

constexpr int32_t kOutputTaps = 2 * kOutputBuses;   // left and right of each bus
constexpr int32_t kChannelTaps = kSongMaxChannels;
constexpr int32_t kTapLength = 256;
constexpr int32_t kTapRate = 44100;
// The highest frame a tap may read: one less than the smaller of the two buffer limits, so
// TapFrame stays inside both.
constexpr int32_t kBlockLastFrame = int32_t(std::min<uint32_t>(kRenderMaxFrames, kChannelBufferFrames)) - 1;
static_assert(kTapRate == kShownReferenceRate && kTapLength <= int32_t(kShownTrackReferenceFrames),
              "the taps read published frames");
// An output sample of 32768 becomes 0.5. The channel scale below is twice as large, but it applies
// to the sum of left and right.
constexpr double kOutputTapScale = 1.0 / 65536.0;
constexpr double kChannelTapScale = 1.0 / 32768.0;

constexpr const char* kNoPlayer = "Sound player must be initialized before use it";

// The player's output modes the scripts name.
struct ModeName {
    const char* name;
    OutputMode mode;
};
constexpr ModeName kModes[] = {
    {"NoSound", OutputMode::NoSound}, {"WaveOut", OutputMode::WaveOut}, {"DirectSound", OutputMode::DirectSoundPrimary}};

// Stops the audio and says so: the script's player has no song backup to write.
class ScriptFatalErrorHandler final : public FatalErrorHandler {
public:
    void FatalErrorCallback(int32_t fromAudio) override {
        std::fprintf(stderr, "Rivuved: the sound engine failed%s; the audio is stopped\n",
                     fromAudio ? " in the audio tick" : "");
        if (!m_pSndPlayer || !m_pSndPlayer->GetFrame()) return;
        // Inside the tick the wait for its end would never return.
        if (fromAudio) {
            m_pSndPlayer->GetFrame()->SetRunning(false);
        } else {
            m_pSndPlayer->SetAudioRunning(false);
        }
    }
};

struct PlayerState {
    int userCount = 0;
    bool created = false;   // m_pSndPlayer is ours to destroy
    // The engine holds a raw pointer to this link, so DestroyPlayer clears that pointer before the
    // link goes.
    std::unique_ptr<EnginePlayer> link;
    // Each slot holds one reference or null. While a slot is null, the data getters return nothing
    // for it.
    OVArray* outputTaps[kOutputTaps] = {};
    OVArray* channelTaps[kChannelTaps] = {};
    ScriptFatalErrorHandler fatal;
    // The play mode the script last posted, answered while the request still
    // waits for the engine's tick (null when none waits).
    const char* postedMode = nullptr;
};

PlayerState g_player;

void ReleaseTaps() {
    for (OVArray*& a : g_player.outputTaps) {
        if (a) a->Release();
        a = nullptr;
    }
    for (OVArray*& a : g_player.channelTaps) {
        if (a) a->Release();
        a = nullptr;
    }
}

void MakeTaps() {
    // An Init that follows another without End between them would otherwise leak the earlier
    // arrays.
    ReleaseTaps();
    auto make = [](OVArray*& slot) {
        slot = OVArray::Create();
        slot->Allocate(OV_FLOAT, kTapLength);
    };
    std::for_each(std::begin(g_player.outputTaps), std::end(g_player.outputTaps), make);
    std::for_each(std::begin(g_player.channelTaps), std::end(g_player.channelTaps), make);
}

// Wires the parts in order: frame, link around the player, then the engine's pointer to the link.
// The global pointer is set after that, so it never shows a half-wired player, and created allows
// DestroyPlayer to delete it.
void CreatePlayer() {
    auto* player = new SndPlayer();
    player->SetFrame(&player->GetEngine());
    g_player.link = std::make_unique<EnginePlayerLink<SndPlayer>>(*player);
    player->GetEngine().SetPlayer(g_player.link.get());
    m_pSndPlayer = player;
    g_player.created = true;
}

// Only a player made here: the tracker's own player is never destroyed by a script.
void DestroyPlayer() {
    if (!g_player.created || !m_pSndPlayer) return;
    // Audio stops before Close, and the engine lets go of the link while the player still exists,
    // since the engine is reached through the player. The link refers to the player and is freed
    // after it.
    if (m_pSndPlayer->IsStarted()) m_pSndPlayer->SetAudioRunning(false);
    m_pSndPlayer->Close();
    m_pSndPlayer->GetEngine().SetPlayer(nullptr);
    delete m_pSndPlayer;
    m_pSndPlayer = nullptr;
    g_player.link.reset();
    g_player.created = false;
    // A remembered request belongs to the deleted player and must not be reported for the next
    // one.
    g_player.postedMode = nullptr;
}

struct PlayerClass : ScriptClass<PlayerClass, void> {
    static constexpr const char* kName = "OVPlayer";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) {
    ++g_player.userCount;
    return PushScriptObject(L, nullptr, PlayerClass::kName);
}

int Gc(lua_State*) {
    // With two objects alive, the first collection lowers the count to 1 and changes nothing else;
    // the second brings it to 0 and removes the player, the arrays and the message actions.
    if (g_player.userCount > 0 && --g_player.userCount == 0) {
        DestroyPlayer();
        ReleaseTaps();
        ClearPlayerMessageActions();
    }
    return 0;
}

SndPlayer* Player(lua_State* L) {
    if (!m_pSndPlayer) ScriptWarning(L, "%s", kNoPlayer);
    return m_pSndPlayer;
}

// A method that needs the player: Impl runs only when it exists.
template <int (*Impl)(lua_State*, SndPlayer&, int, int)>
int WithPlayer(lua_State* L, void*, int arg, int results) {
    SndPlayer* player = Player(L);
    return player ? Impl(L, *player, arg, results) : results;
}

int NoOperation(lua_State*, void*, int, int results) { return results; }

int Init(lua_State* L, void*, int, int results) {
    // An existing player, the tracker's included, is used as it is. One created here survives a
    // refused parameter, so the next Init finds it.
    if (!m_pSndPlayer) CreatePlayer();
    if (m_pSndPlayer->IsStarted()) {
        ScriptWarning(L, "Sound Player is running, can't init. Use ovPlayer:End() function");
        PushResultBool(L, false, results);
        return results;
    }
    ScriptVM* vm = GetScriptVM(L);
    std::string modeText;
    bool valid = false;
    // A parameter that is not userdata gets no warning of its own: modeText stays empty, matches
    // no name, and the unsupported-mode warning below reports it.
    if (vm->Type(2) == vm->TypeUserData()) {
        OVObject* object = CheckAnyObject(L, 2);
        if (!object || !object->IsType("OVDictionary")) {
            ScriptWarning(L, "First parameter must be a OVDictionary");
        } else if (!static_cast<OVDictionary*>(object)->GetString("OutputMode", &modeText)) {
            ScriptWarning(L, "OutputMode not specified");
        } else {
            valid = true;
        }
    }
    const ModeName* named = nullptr;
    for (const ModeName& m : kModes) {
        if (modeText == m.name) named = &m;
    }
    if (!named) {
        ScriptWarning(L, "OutputMode (%s) not supported", modeText.c_str());
        valid = false;
    }
    if (!valid) {
        PushResultBool(L, false, results);
        return results;
    }
    int32_t rate = kTapRate;
    // Any value but 0 means the start failed. Close is called here as well because DestroyPlayer
    // returns early for the tracker's player, which must remain. The handler sits in the static
    // g_player, so it outlives the device.
    if (m_pSndPlayer->StartDevice(nullptr, named->mode, 0, &g_player.fatal, &rate, nullptr, 0) != 0) {
        m_pSndPlayer->Close();
        DestroyPlayer();
        PushResultBool(L, false, results);
        return results;
    }
    m_pSndPlayer->SetAudioRunning(true);
    MakeTaps();
    PushResultBool(L, true, results);
    return results;
}

int End(lua_State*, SndPlayer& player, int, int results) {
    // The arrays go even when the tracker's player stays; the data getters then return nothing
    // until an Init succeeds again.
    ReleaseTaps();
    if (!g_player.created) {
        return results;   // the tracker's player stays
    }
    if (player.IsStarted()) player.SetAudioRunning(false);
    // From here on, player refers to a deleted object and must not be used.
    DestroyPlayer();
    return results;
}

int LoadSong(lua_State* L, SndPlayer& player, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return results;
    bool unknownChunks = false;
    Song* song = player.LoadSong(stream.get(), &unknownChunks, nullptr);
    stream->Close();
    if (!song) return results;
    // The wrapper owns the song and deletes it on collection, unless SetCurrentSong has handed it
    // to the player first.
    return results + PushNewObject(L, new OVSong(song, true));
}

int SaveSong(lua_State* L, SndPlayer& player, int arg, int results) {
    const std::string path = GetArgString(L, arg);
    // The audio stands still while the saver reads the song, and is started again whether or not
    // the save worked.
    player.SetAudioRunning(false);
    SongSaveOptions options;
    options.player = &player;
    SongSaver saver;
    const bool saved = saver.SaveFile(path.c_str(), kSaveNative, player.GetSong(), &options) == 0;
    player.SetAudioRunning(true);
    PushResultBool(L, saved, results);
    return results;
}

int SetCurrentSong(lua_State* L, SndPlayer& player, int arg, int results) {
    OVSong* wrapper = OVSong::Check(L, arg);
    Song* song = wrapper->Get();
    // This comes before the ownership test because a wrapper gives up ownership when its song
    // becomes current; setting that song again then does nothing instead of warning.
    if (song && song == player.GetSong()) return results;
    if (!song || !wrapper->Owns()) {
        ScriptWarning(L, "The song of this object no longer exists");
        return results;
    }
    player.SetAudioRunning(false);
    player.PostStop(1, 1);
    player.SetSong(song);
    // The player uses the song beyond the wrapper's life, so the wrapper must no longer delete it.
    wrapper->ReleaseOwnership();
    // If the player still counts as playing, playback restarts in the same mode: PostPlay(1) for
    // pattern mode, PostPlay(0) for song mode. The mode is read before the stop is posted.
    if (player.IsPlaying()) {
        const bool patternOnly = player.IsPatternMode();
        player.PostStop(0, 1);
        player.PostPlay(patternOnly ? 1 : 0);
    }
    player.SetAudioRunning(true);
    return results;
}

int GetCurrentSong(lua_State* L, SndPlayer& player, int, int results) {
    return results + PushNewObject(L, new OVSong(player.GetSong(), false));
}

// NotePosted compares modes by address, so callers pass these constants and not equal text.
constexpr const char* kModePlay = "Play";
constexpr const char* kModePlayPattern = "PlayPattern";
constexpr const char* kModeStop = "Stop";

// True while posted requests wait for the engine's next tick.
bool RequestsQueued(const SndPlayer& player) { return player.GetFrame() && player.GetFrame()->HasPendingEvents(); }

// Remembers what a request asks for while the engine has it queued; a request
// run at once (no engine frame) or on a player without a song asks nothing.
void NotePosted(SndPlayer& player, const char* mode) {
    // A stop is remembered even when the player has no song, a play request is not. Null makes
    // GetPlayMode read the player itself.
    g_player.postedMode = RequestsQueued(player) && (mode == kModeStop || player.GetSong()) ? mode : nullptr;
}

int PlaySong(lua_State* L, SndPlayer& player, int arg, int results) {
    // Requests say Song or Pattern, while GetPlayMode answers Play or PlayPattern. Other text
    // posts nothing and gives no warning.
    const std::string mode = GetArgString(L, arg);
    if (mode == "Song") {
        player.PostPlay(0);
        NotePosted(player, kModePlay);
    }
    if (mode == "Pattern") {
        player.PostPlay(1);
        NotePosted(player, kModePlayPattern);
    }
    return results;
}

int StopSong(lua_State*, SndPlayer& player, int, int results) {
    player.PostStop(0, 0);
    NotePosted(player, kModeStop);
    return results;
}

int GetPlayMode(lua_State* L, SndPlayer& player, int, int results) {
    // Right after PlaySong the player may not be playing yet, so the remembered mode is the
    // answer. Once the engine's queue is empty, the note is dropped and the player's own state
    // decides.
    if (g_player.postedMode && !RequestsQueued(player)) g_player.postedMode = nullptr;
    const char* mode = g_player.postedMode ? g_player.postedMode
                       : !player.IsPlaying()   ? kModeStop
                       : player.IsPatternMode() ? kModePlayPattern
                                                : kModePlay;
    PushResultCString(L, mode, results);
    return results;
}

int GetCurrentPlayPos(lua_State* L, SndPlayer& player, int, int results) {
    Pattern* pattern = nullptr;
    int32_t row = 0;
    int32_t index = 0;
    int32_t listPos = 0;
    player.GetCurrentPlayPos(&pattern, &row, &index, &listPos);
    PushResultInt(L, index, results);
    PushResultInt(L, listPos, results);
    PushResultInt(L, row, results);
    return results;
}

int SetPatternListPos(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t pos = GetArgInt(L, arg);
    if (pos < 0 || uint32_t(pos) >= player.GetPatternPosLength()) {
        ScriptWarning(L, "Pattern List Position(%i) out of range", pos);
        return results;
    }
    player.SetPatternListPos(pos);
    return results;
}

int SetPlayPosRow(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t row = GetArgInt(L, arg);
    Pattern* pattern = player.GetCurrentPattern();
    // The current pattern sets the limit: 64 rows accept 0 to 63. Without a current pattern, every
    // row is refused.
    if (row < 0 || !pattern || row >= pattern->GetNumRows()) {
        ScriptWarning(L, "PlayPosRow(%i) out of range", row);
        return results;
    }
    player.SetPlayPosRow(row);
    return results;
}

int SetAction(lua_State* L, SndPlayer&, int arg, int results) {
    const std::string message = GetArgString(L, arg);
    const std::string action = GetArgString(L, arg);
    const int index = FindPlayerMessage(message.c_str());
    if (index < 0) {
        ScriptWarning(L, "Sound Player (%s) message is not a valid one", message.c_str());
        return results;
    }
    SetPlayerMessageAction(index, action.c_str());
    return results;
}

// Finds the rendered frame for tap value k, as if the sound were sampled at 44100. At 48000, k =
// 255 gives 48000 * 255 / 44100 = 277; at 22050 it gives 127, so frames repeat. Past the block's
// end the last frame is used.
int32_t TapFrame(int32_t rate, int32_t k) {
    return std::min<int32_t>(int32_t(int64_t(rate) * k / kTapRate), kBlockLastFrame);
}

int GetOutputData(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t index = GetArgInt(L, arg);
    if (index < 0 || index >= kOutputTaps) {
        ScriptWarning(L, "Output index(%i) must be lower than 32", index);
        return results;
    }
    OVArray* tap = g_player.outputTaps[index];
    if (!tap) return results;
    // Each bus takes two indexes, left then right: index 5 is the right side of bus 2. Samples are
    // interleaved, so its frame 10 is at 2 * 10 + 1 = 21.
    const ShownBlock* bus = player.GetEngine().Shown().OutputBus(index / 2);
    const int32_t rate = player.GetEngine().m_nSampleRate;
    for (int32_t k = 0; k < kTapLength; ++k) {
        const float v = bus ? bus->At(size_t(2 * TapFrame(rate, k) + index % 2)) : 0.0f;
        tap->SetFloat(k, float(v * kOutputTapScale));
    }
    return results + PushObjectRef(L, tap);
}

bool CheckChannel(lua_State* L, int32_t channel) {
    if (channel >= 0 && channel < kChannelTaps) return true;
    ScriptWarning(L, "Sound Channel index(%i) must be lower than 64", channel);
    return false;
}

int GetChannelData(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t channel = GetArgInt(L, arg);
    if (!CheckChannel(L, channel)) return results;
    OVArray* tap = g_player.channelTaps[channel];
    if (!tap) return results;
    // A silent track or a missing block fills the array with zeros, so earlier sound does not
    // linger in it.
    const ShownBlock* block = player.IsTrackSounding(channel) ? player.GetEngine().Shown().TrackChannel(channel) : nullptr;
    const int32_t rate = player.GetEngine().m_nSampleRate;
    for (int32_t k = 0; k < kTapLength; ++k) {
        const size_t f = size_t(TapFrame(rate, k));
        // Left and right are added into one value: 8192 on both sides gives 16384 / 32768 = 0.5.
        tap->SetFloat(k, block ? float((block->At(2 * f) + block->At(2 * f + 1)) * kChannelTapScale) : 0.0f);
    }
    return results + PushObjectRef(L, tap);
}

int SetChannelMuted(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t channel = GetArgInt(L, arg);
    const bool muted = GetArgBool(L, arg);
    if (CheckChannel(L, channel)) player.SetTrackMuted(channel, muted);
    return results;
}

int GetChannelMuted(lua_State* L, SndPlayer& player, int arg, int results) {
    const int32_t channel = GetArgInt(L, arg);
    if (CheckChannel(L, channel)) PushResultBool(L, player.IsTrackMuted(channel), results);
    return results;
}

using C = PlayerClass;
// Scripts find methods by these strings, so the spelling EnumOuputModes is part of the interface.
// Init goes without WithPlayer because it has to run before a player exists. The null pair ends
// the table.
const ScriptMethod PlayerClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"EnumOuputModes", ScriptThunk<C, NoOperation>},
    {"GetOutputModeInfo", ScriptThunk<C, NoOperation>},
    {"Init", ScriptThunk<C, Init>},
    {"End", ScriptThunk<C, WithPlayer<End>>},
    {"LoadSong", ScriptThunk<C, WithPlayer<LoadSong>>},
    {"SaveSong", ScriptThunk<C, WithPlayer<SaveSong>>},
    {"SetCurrentSong", ScriptThunk<C, WithPlayer<SetCurrentSong>>},
    {"GetCurrentSong", ScriptThunk<C, WithPlayer<GetCurrentSong>>},
    {"PlaySong", ScriptThunk<C, WithPlayer<PlaySong>>},
    {"StopSong", ScriptThunk<C, WithPlayer<StopSong>>},
    {"GetPlayMode", ScriptThunk<C, WithPlayer<GetPlayMode>>},
    {"GetCurrentPlayPos", ScriptThunk<C, WithPlayer<GetCurrentPlayPos>>},
    {"SetPatternListPos", ScriptThunk<C, WithPlayer<SetPatternListPos>>},
    {"SetPlayPosRow", ScriptThunk<C, WithPlayer<SetPlayPosRow>>},
    {"SetAction", ScriptThunk<C, WithPlayer<SetAction>>},
    {"GetOutputData", ScriptThunk<C, WithPlayer<GetOutputData>>},
    {"GetChannelData", ScriptThunk<C, WithPlayer<GetChannelData>>},
    {"SetChannelMuted", ScriptThunk<C, WithPlayer<SetChannelMuted>>},
    {"GetChannelMuted", ScriptThunk<C, WithPlayer<GetChannelMuted>>},
    {nullptr, nullptr},
};

}  // namespace

const ScriptClassDef kOVPlayerClass{"OVPlayer", PlayerClass::kMethods, New, Gc};
