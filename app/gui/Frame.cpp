// One frame of the GUI: keyboard, wheel and MIDI input, the mouse, and the
// drawing of every visible screen in two passes with the notices on top.
#include <cstring>

#include "app/config/GConfig.h"
#include "app/gui/EditorScreens.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/input/Input.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "layouts/Backgrounds.h"
#include "engine/core/Log.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"

namespace {

// Piano keys: commands 56..72 play notes 48..64; commands 73..93 play 60..79 and 81.
constexpr int kLowerFirstCommand = 56, kLowerCount = 17, kLowerFirstNote = 48;
constexpr int kUpperFirstCommand = 73, kUpperCount = 21, kUpperFirstNote = 60;

// The last key breaks the row: k 19 gives 79, but k 20 gives 81 instead of 80.
int UpperNote(int k) { return k == kUpperCount - 1 ? 81 : kUpperFirstNote + k; }

}  // namespace

// Gives the index into the configured wheel actions: 1 for Ctrl, 2 for Alt, 3 for Shift. Two
// modifiers held together count as none, so Ctrl+Shift gives 0.
int GScreenManager::WheelBinding() const {
    const int held = int(ctrlDown) + int(altDown) + int(shiftDown);
    if (held != 1) return 0;
    if (ctrlDown) return 1;
    if (altDown) return 2;
    return 3;
}

// Negative steps move down and positive ones up, one entry per step: -3 scrolls down three times.
// Visibility is tested again at each step.
void GScreenManager::RunWheelAction(int action, int steps) {
    const bool down = steps < 0;
    const int n = steps < 0 ? -steps : steps;
    for (int i = 0; i < n; ++i) {
        switch (action) {
        case 1:
            // Only one screen takes the step: the file list goes before the help, and the help
            // before the song information.
            if (IsVisible(ScreenId::DiskOp)) {
                if (auto* d = dynamic_cast<GDiskOpScreen*>(Screen(ScreenId::DiskOp)))
                    down ? d->ScrollDown() : d->ScrollUp();
            } else if (IsVisible(ScreenId::Help)) {
                down ? HelpScrollDown(*this) : HelpScrollUp(*this);
            } else if (IsVisible(ScreenId::SongInfo)) {
                down ? SongInfoScrollDown(*this) : SongInfoScrollUp(*this);
            }
            break;
        case 2:
            if (m_editor && (IsVisible(ScreenId::Pattern) || IsVisible(ScreenId::ChanEd)))
                down ? m_editor->CursorDown() : m_editor->CursorUp();
            break;
        case 3:
            if (m_editor && IsVisible(ScreenId::InsList))
                down ? m_editor->SelectNextInList() : m_editor->SelectPrevInList();
            break;
        default:
            break;
        }
    }
}

// The status is in the low byte and the two data bytes follow. 0x403C90 is a note-on with note 60
// and velocity 64; the mask drops the channel, so all channels are treated alike.
void GScreenManager::HandleMidiMessage(uint32_t message) {
    const uint32_t status = message & 0xF0;
    const int data1 = int((message >> 8) & 0xFF);
    const int data2 = int((message >> 16) & 0xFF);
    // By MIDI convention a note-on with velocity 0 is a release.
    if (status == 0x80 || (status == 0x90 && data2 == 0)) {
        // Notes above 95 share slot 95, the same upper limit NoteForKey keeps for the keyboard.
        const int note = data1 > 95 ? 95 : data1;
        if (noteTrack[note] != kNoTrack && m_player) m_player->NoteOff(noteTrack[note]);
        noteTrack[note] = kNoTrack;
    } else if (status == 0x90) {
        PlayNote(data1, true, data2);
    }
}

// Key events are dispatched before the wheel is read, so WheelBinding sees the modifier flags as
// those events left them. MIDI follows, then the key repeat, and a requested end of text editing
// comes last.
void GScreenManager::Update() {
    GInput* const input = Shell().Input();
    GConfig* const config = Shell().Config();
    const int32_t keybRate = config ? config->TICKS_PER_SEC_KEYB : 1;
    m_keyTicks = keybClock.Advance(Now(), keybRate);
    if (input) {
        input->Poll();
        for (int i = 0; i < input->EventCount(); ++i) {
            KeyEvent ev;
            input->GetEvent(i, &ev);
            DispatchKey(ev.code, ev.pressed != 0, true);
        }
        const int steps = int(input->TakeWheel());  // truncated toward zero
        if (steps != 0 && config) RunWheelAction(config->MOUSE[WheelBinding()], steps);
    }
    if (m_player && config) {
        if (MidiInDevice* midi = m_player->MidiIn(config->MIDI_IN)) {
            // Empties the queue, so one frame handles all waiting messages.
            uint32_t message = 0;
            while (midi->PopEvent(&message)) HandleMidiMessage(message);
        }
    }
    // The events are cleared only after they have been dispatched; otherwise the loop above would
    // find nothing.
    if (input) input->ResetEvents();
    // One poll per elapsed keyboard tick: if three ticks passed since the last frame, three polls
    // run and the repeat rate does not depend on the frame rate.
    for (int t = 0; t < m_keyTicks; ++t) PollKeyRepeat();
    // The request is carried out here, after the frame's keys, so the text field stays open while
    // they are handled.
    if (cancelTextEdit) {
        EndTextEdit();
        cancelTextEdit = false;
    }
}

void GScreenManager::TickMouse() {
    GInput* const input = Shell().Input();
    GConfig* const config = Shell().Config();
    const int32_t mouseRate = config ? config->TICKS_PER_SEC_MOUSE : 1;
    m_mouseTicks = mouseClock.Advance(Now(), mouseRate);
    if (!input) return;
    input->Update();
    const int x = input->GetMouseX(), y = input->GetMouseY();
    const bool left = input->IsLeftButtonDown(), right = input->IsRightButtonDown();
    // A press is an edge: down now and up at the last call. A held button reports it once, while
    // left and right stay true for dragging and repeats.
    const bool leftPressed = left && !m_prevLeft;
    const bool rightPressed = right && !m_prevRight;
    m_prevLeft = left;
    m_prevRight = right;
    Widgets().HandleMouse(x, y, leftPressed, rightPressed, left, right, m_mouseTicks);
}

// Brings the mutes in line with solo mode, but only when solo was switched or another instrument
// was chosen during solo; in other frames the mutes are left alone.
void GScreenManager::SoloStep() {
    if (!m_editor) return;
    const bool solo = m_editor->IsSolo();
    const uint16_t current = m_editor->GetCurInstrument();
    if (solo != m_prevSolo || (solo && current != m_prevInstrument)) {
        Song* song = m_player ? m_player->CurrentSong() : nullptr;
        if (solo) {
            for (int i = 0; i < kSongInstruments && song; ++i) {
                Instrument* inst = song->GetInstrument(i);
                if (!inst) continue;
                // The current instrument counts from 1 and the song's slots from 0: with 3
                // selected only slot 2 stays audible. A current instrument of 0 mutes them all.
                const bool muted = i != int(current) - 1;
                inst->SetMuted(muted);
                // The player needs no test here, because a song can only have come from it. The
                // instrument and the player each hold a mute, and both must agree.
                m_player->SetInstrumentMuted(i, muted);
            }
        } else {
            // Leaving solo unmutes every instrument, so a mute set before solo does not come back.
            if (m_player) m_player->ClearInstrumentMutes();
            for (int i = 0; i < kSongInstruments && song; ++i)
                if (Instrument* inst = song->GetInstrument(i)) inst->SetMuted(false);
        }
    }
    m_prevSolo = solo;
    m_prevInstrument = current;
}

// The Update of a visible screen runs twice in a frame, first for blits with the fonts off and
// then for drawing into the locked pixels. Code in it must therefore bear two calls per frame. The
// notice, the dialog, the record marker and the cursor follow in that order, each over what is
// already drawn.
void GScreenManager::DrawFrame() {
    GVideo* const video = Shell().Video();
    GInput* const input = Shell().Input();
    GConfig* const config = Shell().Config();
    // Text caret, every other 256 ms; only while the text leaves room for it.
    char* edited = EditedText();
    int caretAt = -1;
    if (edited && (Now() & 0x100)) {
        const size_t len = std::strlen(edited);
        if (len <= size_t(kMaxEditChars)) {
            // The caret replaces the terminator and a new one follows, so the buffer needs
            // kMaxEditChars + 2 bytes. The text really is one character longer until the end of
            // the frame, where the caret is removed.
            edited[len] = '_';
            edited[len + 1] = 0;
            caretAt = int(len);
        }
    }
    // Pictures reloaded: the piano keyboard again.
    if (video && video->graphicsReloaded) {
        CreatePianoKeyboard();
        video->graphicsReloaded = false;
    }
    // Posted requests and solo.
    if (m_editor) m_editor->ProcessPending();
    // Runs after the posted requests, so an instrument or solo change made there takes effect in
    // this frame.
    SoloStep();
    // Regions anew; every visible screen draws its background.
    GWidgets& widgets = Widgets();
    widgets.Reset();
    for (GScreen* s : screens)
        if (s && s->visible) s->DrawBackground();
    // Blit pass.
    widgets.SetMode(1);
    // The fonts write through a pointer to locked pixels, and nothing is locked during this pass.
    SetFontsDisabled(true);
    for (GScreen* s : screens)
        if (s && s->visible) s->Update();
    widgets.DrawPressed();
    // Locked pass.
    widgets.SetMode(0);
    SetFontsDisabled(false);
    int pitch = 0;
    uint8_t* px = video ? video->LockBackBuffer(&pitch) : nullptr;
    if (!px) {
        LogPrintf("warning: no se pudo bloquear la surface de video");
    } else {
        SetFontsTarget(px);
        for (GScreen* s : screens)
            if (s && s->visible) s->Update();
        video->SetLockedBuffer(px, pitch);
        for (GScreen* s : screens)
            if (s && s->visible) s->DrawOverlay();
        // Static, so the pointer handed to AddRegion stays valid after this function returns.
        static WidgetParams quitParams;
        quitParams.flags = kEventRelease;
        quitParams.bitmap = kNoPressedBitmap;
        widgets.AddRegion(0, 0, 0, 0, AskQuit, nullptr, &quitParams);
        // The pointer is withdrawn before the unlock, because the pixels may not be touched
        // afterwards.
        video->SetLockedBuffer(nullptr, 0);
        video->UnlockBackBuffer();
    }
    // Load or save notice.
    const bool saving = m_editor && m_editor->IsSavePending();
    const bool loading = m_editor && m_editor->IsLoadPending();
    if ((saving || loading) && video) video->DrawSurface(280, 280, int(GetSkinBitmap(kBgLoading, false)));
    // The modal dialog: only its regions exist from here on.
    const bool dialog = IsVisible(ScreenId::Dialog);
    if (dialog) {
        // Drops the regions the screens have just registered, so a click beside the dialog cannot
        // reach what lies behind it.
        widgets.Reset();
        DrawDialogBackground();
        widgets.SetMode(1);
        SetFontsDisabled(true);
        UpdateDialog();
        widgets.SetMode(0);
    }
    // Dialog, notice and text drawn into the locked back buffer.
    if ((dialog || saving || loading) && video) {
        SetFontsDisabled(false);
        // The buffer is locked a second time because it had to be released for the blits of the
        // notice and the dialog background.
        px = video->LockBackBuffer(&pitch);
        if (!px) {
            LogPrintf("warning: no se pudo bloquear la surface de GMain::GetVideo()->");
        } else {
            SetFontsTarget(px);
            if (dialog) UpdateDialog();
            const char* title = saving ? "Saving data..." : loading ? "Loading data..." : nullptr;
            if (title) {
                char line[64];
                std::strncpy(line, title, sizeof line - 1);
                // strncpy leaves no terminator when the source fills the space, so it is set by
                // hand; a longer file name is cut to 63 characters.
                line[sizeof line - 1] = 0;
                GFont& std = GetFont(FontId::Std);
                std.DrawTextClipped(286, 305, 30, line, 0);
                const char* name = saving ? m_editor->SaveFileName() : m_editor->LoadFileName();
                std::strncpy(line, name ? name : "", sizeof line - 1);
                line[sizeof line - 1] = 0;
                std.DrawTextClipped(286, 320, 30, line, 0);
            }
            video->SetLockedBuffer(px, pitch);
            video->SetLockedBuffer(nullptr, 0);
            video->UnlockBackBuffer();
            if (dialog) widgets.DrawPressed();
        }
    }
    // Record marker, by its bitmap id.
    if (m_editor && m_editor->IsEditMode() && video) {
        const int rec = int(GetSkinBitmap(120, false));
        video->DrawSurface(0, 0, rec);
        video->DrawSurface(0, 594, rec);
    }
    // Software cursor.
    if (config && !config->HasFlag(GConfig::HARDWARE_MOUSE) && input && video) {
        const int mx = input->GetMouseX(), my = input->GetMouseY();
        auto clampTo = [](int v, int hi) { return v < hi ? v : hi; };
        // Clips the 11 by 20 cursor to the screen: at mouse x 795 the right edge stops at 799, and
        // a part 4 pixels wide is drawn.
        const int x0 = clampTo(mx, 799), y0 = clampTo(my, 599);
        const int x1 = clampTo(mx + 11, 799), y1 = clampTo(my + 20, 599);
        video->DrawSurfacePart(x0, y0, x1 - x0, y1 - y0, mouseBitmap, true);
    }
    // The caret leaves the text.
    if (caretAt >= 0 && EditedText() == edited) edited[caretAt] = 0;
}

// Finds the piano command bound to a key. A press in cursor column 0 plays the first match and
// returns its command. Otherwise the note's slot is released, the walk goes on through both
// tables, and -1 is returned.
int GScreenManager::NoteForKey(int key, bool pressed) {
    GConfig* const config = Shell().Config();
    if (!config) return -1;
    struct Table {
        int firstCommand, count;
    } tables[2] = {{kLowerFirstCommand, kLowerCount}, {kUpperFirstCommand, kUpperCount}};
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < tables[t].count; ++k) {
            const int command = tables[t].firstCommand + k;
            if (command >= kKeyCommandCount) continue;
            const KeyCommand* c = config->keyTable.Get(command);
            // The modifiers must match exactly: a binding without Ctrl is skipped while Ctrl is
            // held.
            if (!c || int(c->key) != key || (c->ctrl != 0) != ctrlDown || (c->alt != 0) != altDown ||
                (c->shift != 0) != shiftDown)
                continue;
            // Command 58 is k 2 of the lower table and gives note 50.
            const int tableNote = t == 0 ? kLowerFirstNote + k : UpperNote(k);
            if (pressed && m_editor && m_editor->GetCursorColumn() == 0) {
                PlayNote(tableNote, false, 255);
                return command;
            }
            // The release needs the sounding note to find its slot: table note 50 with an octave
            // offset of 12 gives slot 62. The limits below keep the index within 0..95.
            int note = tableNote + (m_editor ? m_editor->GetOctave() : 0);
            if (note < 0) note = 0;
            if (note > 95) note = 95;
            if (noteTrack[note] != kNoTrack && m_player) m_player->NoteOff(noteTrack[note]);
            noteTrack[note] = kNoTrack;
        }
    }
    return -1;
}
