#include "app/diskop/DiskOp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/config/GConfig.h"
#include "app/config/SkinArchive.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/plugins/PluginHost.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/video/Video.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "engine/core/Log.h"
#include "engine/core/PackFile.h"
#include "engine/files/SongSaver.h"
#include "engine/files/SongWriter.h"
#include "engine/files/WavWriter.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/player/SndPlayer.h"
#include "platform/fs/Fs.h"

const char* const kOverwriteQuestion = "       Overwrite file??";

namespace {

constexpr int kSaveSongKind = 1, kSaveInstrumentKind = 2, kSaveSampleKind = 3;

void CopyName(char (&dst)[256], const std::string& src) {
    std::snprintf(dst, sizeof dst, "%s", src.c_str());
}

// A plug-in picked in the list: its folder and name joined with "/".
std::string PickedPath(const DiskOpBrowser& b) {
    if (b.listedFolder.empty() || b.listedFolder == "/") return "/" + b.pickedFile;
    return b.listedFolder + "/" + b.pickedFile;
}

void ExistenceTest(const std::string& path) {
    DiskOp().savePath = path;
    FileStream* f = FileOpen(path.c_str(), "rb");
    if (!f) {
        if (m_pMain) m_pMain->savePending = 1;
        return;
    }
    FileClose(f);
    delete f;
    if (m_pMain) m_pMain->dialogOpen = 1;
    OpenQuestion(kOverwriteQuestion, ConfirmOverwrite);
}

// The song's instrument in the current slot, or null.
Instrument* CurrentInstrument(const GMain& main) {
    Song* song = m_pSndPlayer ? m_pSndPlayer->GetSong() : nullptr;
    return song && main.GetCurInstrument() > 0 ? song->GetInstrument(int(main.GetCurInstrument()) - 1) : nullptr;
}

void TellSaveFailed(const std::string& name) {
    char text[320];
    std::snprintf(text, sizeof text, "Can't save %s", name.c_str());
    ShowMessage(text);
}

}  // namespace

SaveDialogChoices& SaveChoices() {
    static SaveDialogChoices choices;
    return choices;
}

void DiskOpFirstStart() {
    if (!m_pConfig) return;
    const char* folders[7];
    for (int k = 0; k < 7; ++k) folders[k] = m_pConfig->DIRECTORY[k];
    DiskOp().FirstStart(folders);
}

void DiskOpPickFile(const char* name) {
    DiskOpBrowser& b = DiskOp();
    b.PickFile(name ? name : "");
    if (m_pMain) m_pMain->loadPending = 1;
}

bool LoadModuleFile(FileStream* stream) {
    if (!m_pMain || !m_pSndPlayer || !stream) {
        delete stream;
        return false;
    }
    GMain& main = *m_pMain;
    LoadContext& context = main.loadContext;
    context.count = 0;
    for (auto& m : context.messages) m[0] = 0;
    context.pluginFolder = m_pConfig ? m_pConfig->DIRECTORY[GConfig::DIRECTORY_FX] : "";
    bool unknownChunks = false;
    Song* song = m_pSndPlayer->LoadSong(stream, &unknownChunks, &context);
    FileClose(stream);
    delete stream;
    if (!song) {
        context.count = 0;
        for (auto& m : context.messages) m[0] = 0;
        return false;
    }
    main.SetPendingSong(song, DiskOp().pickedFile.c_str(), unknownChunks);
    return true;
}

bool ChangeSkin(const char* path) {
    if (!path || plat::IsDirectory(path)) return false;
    PackFile* pack = new PackFile(path);
    if (!pack->IsOpen()) {
        delete pack;
        return false;
    }
    if (m_pConfig) m_pConfig->SetSkinName(path);
    InstallSkinPack(pack, path);
    if (m_pVideo) {
        ReloadSkinBitmaps();
        m_pVideo->graphicsReloaded = true;
    }
    return true;
}

void DiskOpLoad() {
    DiskOpBrowser& b = DiskOp();
    if (b.NeedsRebuild()) b.BuildList(GetStartDir());
    if (b.loadNow && m_pMain && m_pSndPlayer) {
        GMain& main = *m_pMain;
        const char* picked = b.pickedFile.c_str();
        const int32_t rate = m_pSndPlayer->GetEngine().m_nSampleRate;
        switch (b.loadKind) {
        case 1:
            LoadModuleFile(FileOpen(picked, "rb"));
            break;
        case 2:
            if (main.GetCurInstrument() != 0) {
                const bool tune = m_pConfig && m_pConfig->HasFlag(GConfig::AUTO_TUNE_SAMPLE);
                if (Sample* sample = m_pSndPlayer->LoadSample(picked, tune)) {
                    sample->SetName(picked);
                    main.SetPendingSample(int(main.GetCurInstrument()) - 1, int(main.GetCurSample()), sample, picked);
                    sample->FinishData();
                }
            }
            break;
        case 3: {
            std::string error;
            if (Synth* synth = CreateSynthPlugin(PickedPath(b).c_str(), rate, &error))
                main.SetPendingSynth(int(main.GetCurSynth()) - 1, synth);
            else
                std::fprintf(stderr, "%s: %s\n", picked, error.c_str());
            break;
        }
        case 4: {
            std::string error;
            if (MultiFx* fx = CreateEffectPlugin(PickedPath(b).c_str(), rate, &error))
                main.SetPendingEffect(main.GetCurEffect(), fx);
            else
                std::fprintf(stderr, "%s: %s\n", picked, error.c_str());
            break;
        }
        case 5:
            if (LoadVisualFxInto(picked, &main.visualFx) == 0 && m_pScreenManager) {
                m_pScreenManager->RestoreGroup(1);
                m_pScreenManager->ShowScreen(ScreenId::FunVis);
            }
            break;
        case 6:
            if (LoadGameInto(picked, &main.game, &main.gameRunning) == 0 && m_pScreenManager) {
                m_pScreenManager->RestoreGroup(1);
                m_pScreenManager->ShowScreen(ScreenId::FunGame);
            }
            break;
        case 7:
            ChangeSkin(picked);
            break;
        case 8:
            if (main.GetCurInstrument() != 0) {
                if (Instrument* instrument = m_pSndPlayer->LoadInstrument(picked))
                    main.SetPendingInstrument(int(main.GetCurInstrument()) - 1, instrument, picked);
            }
            break;
        default:
            break;
        }
    }
    b.loadNow = false;
    b.listReady = true;
}

int DiskOpLoadPending(WidgetParams*) {
    DiskOpLoad();
    return 0;
}

void DiskOpSave() {
    if (!m_pMain || !m_pSndPlayer) return;
    GMain& main = *m_pMain;
    DiskOpBrowser& b = DiskOp();
    switch (b.saveKind) {
    case kSaveSongKind: {
        const SaveDialogChoices& c = SaveChoices();
        if (!IsSaveFormatOffered(c.format)) break;
        SongSaveOptions options;
        options.compress = c.compression == 1 ? 1 : 0;
        options.renderRate = c.renderRate;
        options.renderBits = c.renderBits;
        options.separateFiles = c.separateFiles;
        m_pSndPlayer->SetAudioRunning(false);
        FileStream* stream = FileOpen(main.songFileName, "wb");
        const int32_t result = stream ? SaveSong(stream, c.format + 2, &options) : 1;
        m_pSndPlayer->SetAudioRunning(true);
        if (result != 0) TellSaveFailed(main.songFileName);
        b.stale = true;
        break;
    }
    case kSaveInstrumentKind: {
        if (Instrument* instrument = CurrentInstrument(main)) {
            SongWriter writer;
            if (writer.SaveInstrument(main.instrumentFileName, instrument) != 0) TellSaveFailed(main.instrumentFileName);
        }
        b.stale = true;
        break;
    }
    case kSaveSampleKind: {
        Instrument* instrument = CurrentInstrument(main);
        Sample* sample = instrument ? instrument->GetSample(int(main.GetCurSample())) : nullptr;
        if (sample && sample->GetData()) {
            WavWriter writer;
            if (writer.SaveSample(b.savePath.c_str(), sample) != 0) TellSaveFailed(b.savePath);
        }
        b.stale = true;
        break;
    }
    default:
        break;
    }
}

int SaveSongAs(WidgetParams*) {
    if (!m_pMain) return 0;
    DiskOp().saveKind = kSaveSongKind;
    const std::string name = SongSaveName(m_pMain->songFileName, SaveChoices().format);
    CopyName(m_pMain->songFileName, name);
    ExistenceTest(m_pMain->songFileName);
    return 0;
}

int SaveInstrumentAs(WidgetParams*) {
    if (!m_pMain) return 0;
    DiskOp().saveKind = kSaveInstrumentKind;
    CopyName(m_pMain->instrumentFileName, InstrumentSaveName(m_pMain->instrumentFileName));
    ExistenceTest(m_pMain->instrumentFileName);
    return 0;
}

int SaveSampleAs(WidgetParams*) {
    if (!m_pMain) return 0;
    DiskOp().saveKind = kSaveSampleKind;
    CopyName(m_pMain->sampleFileName, SampleSaveName(m_pMain->sampleFileName));
    ExistenceTest(m_pMain->sampleFileName);
    return 0;
}

int OpenSaveDialog(WidgetParams*) {
    if (m_pMain) m_pMain->dialogOpen = 1;
    DialogState& d = GetDialogState();
    d.dialogKind = kDialogSave;
    d.dialogBitmap = kNoPressedBitmap;
    d.dialogPressedBitmap = kNoPressedBitmap;
    d.yesCallback = ToggleDialog;
    d.noCallback = ToggleDialog;
    d.questionText = nullptr;
    ToggleDialog();
    return 0;
}

int ConfirmOverwrite(WidgetParams*) {
    if (m_pMain) {
        m_pMain->savePending = 1;
        m_pMain->dialogOpen = 0;
    }
    ToggleDialog();
    return 0;
}

int SetDiskOpKind(WidgetParams* params) {
    if (!params) return 0;
    const int kind = int(params->data0);
    DiskOp().SetKind(kind);
    if (m_pScreenManager) {
        if (kind == kDiskOpSynths && m_pScreenManager->IsVisible(ScreenId::MultiFx))
            m_pScreenManager->ShowScreen(ScreenId::SynthList);
        else if (kind == kDiskOpEffects && m_pScreenManager->IsVisible(ScreenId::SynthList))
            m_pScreenManager->ShowScreen(ScreenId::MultiFx);
    }
    return 0;
}

int ToggleDiskOp(WidgetParams*) {
    if (!m_pScreenManager) return 0;
    const bool shown = m_pScreenManager->ToggleScreen(ScreenId::DiskOp);
    if (shown) {
        const int kind = DiskOp().kind;
        if (kind == kDiskOpEffects && m_pScreenManager->IsVisible(ScreenId::SynthList))
            m_pScreenManager->ShowScreen(ScreenId::MultiFx);
        else if (kind == kDiskOpSynths && m_pScreenManager->IsVisible(ScreenId::MultiFx))
            m_pScreenManager->ShowScreen(ScreenId::SynthList);
    }
    return 0;
}
