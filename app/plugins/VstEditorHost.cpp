/*
 * Shows a plug-in's own editor in a separate window: opening creates the window and hands its
 * native id to the plug-in, idling forwards the idle call, and closing ends the editor and deletes
 * the window. main.vstEditorTarget picks the current synth when it is 1 and the current effect
 * otherwise. The target is looked up in every call, so an empty slot merely skips the plug-in.
 */
#include "app/plugins/VstEditorHost.h"

#include <cstdint>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/shell/Window.h"
#include "engine/core/Log.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

namespace {

constexpr const char* kEditorTitle = "Edit VST";

GWindow* EditorWindow(GMain& main) { return static_cast<GWindow*>(main.vstEditorWindow); }

// The object the editor shows, read again at every call (the slot may change).
Synth* TargetSynth(GMain& main) {
    EditorPlayer* player = main.Player();
    Song* song = player ? player->GetSong() : nullptr;
    // The selection counts from 1 and 0 means none: synth 3 is slot 2 of the song.
    return song && main.GetCurSynth() > 0 ? song->GetSynth(int(main.GetCurSynth()) - 1) : nullptr;
}

MultiFx* TargetEffect(GMain& main) {
    EditorPlayer* player = main.Player();
    // As with synths, 0 means no effect and effect 1 is slot 0.
    if (!player || main.curEffect == 0) return nullptr;
    return player->GetEngine().GetEffect(int(main.curEffect) - 1);
}

}  // namespace

void OpenVstEditor(GMain& main, GWindow* parent, bool fullScreen) {
    GWindow* window = CreateWindowObject();
    if (window) {
        window->Create(nullptr, 1, DispatchWindowMessage, kEditorTitle, nullptr, parent, false);
        // An object without a native window has nothing to draw in, so it is dropped and handled
        // below like a failed creation.
        if (!window->GetHandle()) {
            delete window;
            window = nullptr;
        }
    }
    if (!window) {
        LogPrintf("* error creating NEW window\n");
    } else {
        plat::Window* w = window->GetHandle();
        w->SetClientSize(800, 600);
        w->SetPosition(0, 0);
        w->SetAlwaysOnTop(true);
        if (fullScreen) w->SetBordered(false);
        window->Show(true);
        window->SetFocus();
    }
    main.vstEditorWindow = window;
    void* native = window ? reinterpret_cast<void*>(uintptr_t(window->GetHandle()->NativeId())) : nullptr;
    if (main.vstEditorTarget == 1) {
        if (Synth* synth = TargetSynth(main)) synth->EditOpen(native);
    } else {
        LogPrintf("*editing vst effect edit\n");
        if (MultiFx* fx = TargetEffect(main)) fx->EditOpen(native);
    }
}

void IdleVstEditor(GMain& main) {
    if (main.vstEditorTarget == 1) {
        if (Synth* synth = TargetSynth(main)) synth->EditIdle();
    } else if (MultiFx* fx = TargetEffect(main)) {
        fx->EditIdle();
    }
}

void CloseVstEditor(GMain& main) {
    // The plug-in lets go of its editor while the window it drew into still exists.
    if (main.vstEditorTarget == 1) {
        if (Synth* synth = TargetSynth(main)) synth->EditClose();
    } else {
        LogPrintf("*closing vst effect edit\n");
        if (MultiFx* fx = TargetEffect(main)) fx->EditClose();
    }
    delete EditorWindow(main);
    // Cleared so that a second close deletes null, which does nothing.
    main.vstEditorWindow = nullptr;
}
