// Sample files picked in the disk-op list of a running program: one that
// gives no frame (empty file, empty data chunk, half a stereo frame) is
// refused with a message and leaves the current instrument as it was; one
// with frames replaces the current sample and names the instrument after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "tests/app/shell/ShellRig.h"
#include "tests/engine/import/ModuleWriters.h"

namespace {

using rivtest::TempDir;

struct SampleFile {
    const char* name;    // in listing order
    std::vector<uint8_t> bytes;
    bool refused;
};

// A PCM WAV file whose data chunk holds dataBytes bytes of value 0x11.
std::vector<uint8_t> PcmWav(uint16_t channels, uint16_t bits, uint32_t dataBytes) {
    using namespace modwrite;
    return Wav({RiffChunk("fmt ", FmtBody(1, channels, 44100, bits)), RiffChunk("data", ByteVec(dataBytes, 0x11))});
}

const std::vector<SampleFile>& Files() {
    static const std::vector<SampleFile> files = {
        {"a_empty.wav", {}, true},
        {"b_nodata.wav", PcmWav(1, 16, 0), true},
        {"c_halfframe.wav", PcmWav(2, 16, 2), true},
        {"d_twoframes.wav", PcmWav(2, 16, 8), false},
    };
    return files;
}

int g_frame = 0;
std::string g_folder;  // absolute: the start folder is the program's to choose
constexpr int kFirstPick = 10, kPickFrames = 12;

std::string Describe(const Instrument* ins) {
    if (!ins) return "no instrument";
    const Sample* s = ins->GetSample(0);
    char text[160];
    std::snprintf(text, sizeof text, "instrument %s sample %s values %u", ins->GetName(), s ? s->GetName() : "-",
                  s ? s->GetLength() : 0);
    return text;
}

void PickEachFile() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) {
        // Instrument 01 as a loaded module leaves it: a name and a sample of data.
        m_pSndPlayer->SetAudioRunning(false);
        auto* instrument = new Instrument();
        instrument->SetName("Lead");
        auto* sample = new Sample();
        if (float* v = sample->AllocData(64, 1))
            for (int i = 0; i < 64; ++i) v[i] = float(i * 100);
        sample->SetName("kept");
        sample->FinishData();
        instrument->AddSample(sample);
        instrument->ResetKeyMap();
        m_pSndPlayer->GetSong()->SetInstrument(0, instrument);
        m_pSndPlayer->SetAudioRunning(true);
        main.curInstrument = main.curInstrumentNext = 1;
        main.curSample = main.curSampleNext = 0;
        rivtest::OpenDiskOpOn(kDiskOpSamples);
    }
    // Once the samples kind is listed: the folder of the files.
    if (g_frame == 5) DiskOp().EnterFolder(g_folder);
    for (size_t i = 0; i < Files().size(); ++i) {
        const int start = kFirstPick + kPickFrames * int(i);
        // Row 0 is "..".
        rivtest::ClickAt(g_frame, start, 300, 7 + 14 * int(i + 1) + 5);
        if (g_frame == start + 7) {
            const char* text = GetDialogState().questionText;
            const bool told = m_pScreenManager->IsVisible(ScreenId::Dialog);
            const char* reason = told && main.loadContext.count > 1 ? main.loadContext.messages[1] : "";
            std::fprintf(stderr, "%s: %s; told %d %s; reason %s\n", Files()[i].name,
                         Describe(m_pSndPlayer->GetSong()->GetInstrument(0)).c_str(), told, told && text ? text : "",
                         reason);
            if (told) {
                m_pScreenManager->DispatchKey(kKeyA + 13, true, true);  // N closes the message
                m_pScreenManager->DispatchKey(kKeyA + 13, false, true);
            }
        }
    }
    if (g_frame == kFirstPick + kPickFrames * int(Files().size())) main.quit = 1;
}

TEST(SampleLoad, AFileWithoutFramesIsRefusedAndTheInstrumentKept) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("smp").c_str(), 0755), 0);
    for (const SampleFile& f : Files()) ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("smp/") + f.name, f.bytes));
    g_folder = dir.file("smp");
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(PickEachFile); });
    EXPECT_EQ(r.code, 0) << r.err;
    for (const SampleFile& f : Files()) {
        const std::string name = f.name;
        const std::string expected =
            f.refused ? name + ": instrument Lead sample kept values 64; told 1 " + name +
                            ": not a sample the player can load; reason the file holds no sample frames\n"
                      : name + ": instrument d_twoframes sample " + name + " values 4; told 0 ; reason \n";
        EXPECT_NE(r.err.find(expected), std::string::npos) << f.name << "\n" << r.err;
    }
}

}  // namespace
