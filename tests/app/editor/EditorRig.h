/*
 * Stands in for the two sides that GMain talks to, a player and a host, and joins them to one
 * GMain and its config in EditorRig. The fakes answer the editor from plain public fields that
 * tests set and read directly, and they log some calls as text. A test posts requests on main,
 * calls Frame to run them, then compares the text from Take with the order it expects. Two
 * globals, m_pMain and FakeHost::current, point to the rig constructed last, and destroying a rig
 * sets both to null.
 */
#pragma once
// A player and a GUI side for the editor state, recording what they are asked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "app/editor/EditorHost.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/plugins/Synth.h"

namespace rivtest {

// Lines a fake was asked, taken as one text.
struct SpyLog {
    void Log(const std::string& s) { log.push_back(s); }
    // Joins the lines with ", " and empties the log, so the next call returns only what was asked
    // since. Lines "audio off" and "audio on" give "audio off, audio on"; an empty log gives "".
    std::string Take() {
        std::string all;
        for (const auto& s : log) all += (all.empty() ? "" : ", ") + s;
        log.clear();
        return all;
    }
    std::vector<std::string> log;
};

struct TestSynth : Synth {
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

class FakePlayer : public EditorPlayer, public SpyLog {
public:
    // Puts a pattern in slot 0 and sets a length of one position, so tests have cells to edit
    // without loading a song.
    FakePlayer() : song(new Song()) {
        song->SetNumChannels(16);
        song->SetPatternPosLength(1);
        song->SetPattern(0, new Pattern());
    }
    ~FakePlayer() override { delete song; }

    Song* GetSong() override { return song; }
    // Takes ownership: the old song is deleted unless the same pointer comes back. The logged text
    // depends on audioRunning, so a swap made outside an audio off/on pair shows up in the
    // expected log.
    void SetSong(Song* s) override {
        Log(audioRunning ? "SetSong while running" : "SetSong");
        if (s != song) delete song;
        song = s;
        listPos = 0;
        row = 0;
    }
    SndEngine& GetEngine() override { return engine; }
    void SetOutputVolume(float v) override { outputVolume = v; }
    void SetAudioRunning(bool on) override {
        Log(on ? "audio on" : "audio off");
        audioRunning = on;
        // Runs after the flag and the log line are set, so the hook sees the state that a finished
        // bracket leaves behind.
        if (on && onAudioOn) onAudioOn();
    }
    void PostPlay(uint8_t flags) override {
        Log("play " + std::to_string(flags));
        playing = true;
        // Flags 1 and 3 mean pattern mode; 0 and 2 play without it.
        patternMode = flags == 1 || flags == 3;
    }
    void PostStop(uint8_t keep, uint32_t cut) override {
        Log("stop " + std::to_string(keep) + " " + std::to_string(cut));
        // With keep nonzero the playing flag survives the stop, so IsPlaying still tells whether
        // playback was on before an audio bracket.
        if (!keep) playing = false;
    }
    bool IsPlaying() override { return playing; }
    bool IsPatternMode() override { return patternMode; }
    Pattern* GetCurrentPattern() override {
        Pattern* p = song->GetPattern(song->GetPatternPosIndex(listPos));
        // Falls back to the spare pattern when the slot holds none, so callers get a usable
        // pointer; edits made then land in that spare and not in the song.
        return p ? p : &empty;
    }
    int32_t GetPlayPosRow() override { return row; }
    void SetPlayPosRow(int32_t r) override { row = r; }
    void GetCurrentPlayPos(Pattern** p, int32_t* r, int32_t* index, int32_t* pos) override {
        *p = GetCurrentPattern();
        *r = row;
        *index = song->GetPatternPosIndex(listPos);
        *pos = listPos;
    }
    void SetPatternListPos(int32_t pos) override { listPos = pos; }
    void JumpToPatternListPos(int32_t pos) override { listPos = pos; }
    void NextPatternListPos() override { ++listPos; }
    void PrevPatternListPos() override { if (listPos > 0) --listPos; }
    int32_t NextPattern() override { return 0; }
    int32_t PrevPattern() override { return 0; }
    uint32_t GetPatternPosLength() override { return song->GetPatternPosLength(); }
    void SetPatternPosLength(uint32_t n) override { song->SetPatternPosLength(n); }
    int32_t GetPatternPosIndex(int32_t pos) override { return song->GetPatternPosIndex(pos); }
    void SetPatternPosIndex(int32_t pos, uint8_t p) override { song->SetPatternPosIndex(uint16_t(pos), p); }
    // Tracks outside 0 to 63 read as unmuted, and SetTrackMuted drops writes to them.
    bool IsTrackMuted(int t) override { return t >= 0 && t < 64 && muted[t]; }
    void SetTrackMuted(int t, bool m) override { if (t >= 0 && t < 64) muted[t] = m; }
    void ReleaseTrack(int t) override { released.push_back(t); }
    int PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) override {
        Log("note " + std::to_string(note) + " " + std::to_string(instrument) + " " + std::to_string(volume));
        // Each note gets the next number, starting at 0, so a later "note off" line can be matched
        // to the note that started it.
        return nextTrack++;
    }
    int PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) override {
        Log("note on track " + std::to_string(note) + " " + std::to_string(instrument) + " " +
            std::to_string(track) + " " + std::to_string(volume));
        return track;
    }
    void NoteOff(int track, uint32_t) override { Log("note off " + std::to_string(track)); }


    Song* song;
    SndEngine engine;
    Pattern empty;
    int32_t row = 0, listPos = 0;
    // Audio counts as running from the start, so a song set before the first "audio off" is logged
    // as "SetSong while running".
    bool playing = false, patternMode = false, audioRunning = true;
    bool muted[64] = {};
    float outputVolume = 0.0f;
    int nextTrack = 0;
    std::vector<int> released;
    std::function<void()> onAudioOn;
};

class FakeHost : public EditorHost, public SpyLog {
public:
    bool IsScreenVisible(ScreenId screen) override { return visible[screen]; }
    void HideScreen(ScreenId screen) override { visible[screen] = false; }
    // Only logs the slot; the visible flag stays as it was.
    void OpenScreen(ScreenId screen) override { Log("open " + std::to_string(SlotOf(screen))); }
    int DiskOpKind() override { return diskOpKind; }
    bool IsTextEditing() override { return textEditing; }
    void SetModifiers(bool c, bool a, bool s) override { ctrl = c, alt = a, shift = s; }
    void ToggleF8() override { f8 = !f8; }
    int NoteForKey(int key, bool pressed) override {
        Log("piano " + std::to_string(key) + (pressed ? " down" : " up"));
        return pianoCommand;
    }
    // Stores the question without showing it; the box appears through ToggleDialog. A null "no"
    // together with noIsToggle means that answering no just toggles the dialog.
    void SetQuestion(const char* text, WidgetCallback y) override {
        question = text;
        yes = y;
        no = nullptr;
        noIsToggle = true;
    }
    void ToggleDialog() override { visible[ScreenId::Dialog] = !visible[ScreenId::Dialog]; }
    // Unlike SetQuestion this shows the dialog itself. No yes callback is stored, so
    // TakeAnswer(true) returns null here.
    void OpenDeleteQuestion(DeleteQuestion which) override {
        Log("ask delete " + std::to_string(int(which)));
        question = "delete";
        yes = nullptr;
        no = nullptr;
        noIsToggle = true;
        visible[ScreenId::Dialog] = true;
    }
    WidgetCallback TakeAnswer(bool y) override {
        Log(y ? "answer yes" : "answer no");
        WidgetCallback cb = y ? yes : no;
        const bool toggles = !y && noIsToggle;
        // Cleared before returning, so a callback that sets a new question does not lose it, and a
        // second TakeAnswer returns null.
        yes = no = nullptr;
        noIsToggle = false;
        if (toggles) return &FakeHost::ToggleCallback;
        return cb;
    }
    void OpenZapDialog() override { Log("zap"); }
    void SampleEdit(SampleEditOp op) override { Log("sample edit " + std::to_string(int(op))); }

    // Static, because a WidgetCallback is not bound to a host; it finds the host through current.
    static int ToggleCallback(WidgetParams*);


    struct ScreenFlags {
        bool on[kScreenCount] = {};
        // Lets tests index by ScreenId while SlotOf gives the array position.
        bool& operator[](ScreenId id) { return on[SlotOf(id)]; }
    } visible;
    int diskOpKind = 1;
    bool textEditing = false;
    bool ctrl = false, alt = false, shift = false, f8 = false;
    // Returned by NoteForKey for whatever key is asked, so a test sets it before pressing one.
    int pianoCommand = -1;
    std::string question;
    WidgetCallback yes = nullptr, no = nullptr;
    bool noIsToggle = false;
    static FakeHost* current;
};

// One editor state with its fakes, installed as the program's m_pMain.
struct EditorRig {
    // The links must be set before ProcessPending, which uses them. That first frame applies the
    // values pending since construction, so tests start from settled state.
    EditorRig() {
        config.SetDefaults();
        main.SetLinks(&player, &host, &config);
        m_pMain = &main;
        FakeHost::current = &host;
        main.ProcessPending();
    }
    ~EditorRig() {
        m_pMain = nullptr;
        FakeHost::current = nullptr;
    }
    void Frame() { main.ProcessPending(); }
    // A fixed view size, as the configuration screen sets it.
    void SetView(int n) {
        // Both counts are set together so that the chosen pattern width and the visible width
        // agree. Run a Frame before relying on the new view.
        main.SetPatternChannels(uint32_t(n));
        main.SetVisibleChannelCount(n);
    }
    Pattern* CurrentPattern() { return player.GetCurrentPattern(); }
    // The result of GetCell is dereferenced unchecked, so channel and row must lie inside the
    // current pattern.
    PatternCell& Cell(int channel, int row) { return *CurrentPattern()->GetCell(channel, row); }

    FakePlayer player;
    FakeHost host;
    GConfig config;
    // Declared last and so destroyed first, while the player, host and config it is linked to
    // still exist.
    GMain main;
};

}  // namespace rivtest
