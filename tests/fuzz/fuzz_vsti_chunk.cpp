// The VST edition restoring a host chunk: the library loaded by path and
// driven as a host drives it. The chunk goes through the player's whole load
// chain (native song, XM, MOD) with the run folder's own plug-ins as the effect
// and synth folders; the song becomes current, is saved back as the next chunk
// (which must read back as a song) and plays a moment with the host's transport
// running.
//
// Every loadable library of the run folder is opened here once and kept for the
// whole run: a coverage-built library unloaded by a song change would take its
// counters away under the fuzzer.
#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <string>

#include "FuzzSupport.h"
#include "PluginFakes.h"
#include "engine/core/FileStream.h"
#include "engine/model/Song.h"
#include "tests/vsti/host/FakeHost.h"

using namespace vstitest;

namespace {

constexpr int kBlockFrames = 512;
constexpr int kPlayBlocks = 8;   // about 0.1 s of song
constexpr double kRate = 44100.0;

void KeepRunFolderLibraries() {
    DIR* dir = opendir(RIV_RUN_DIR);
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
        const std::string path = std::string(RIV_RUN_DIR) + "/" + name;
        // Never closed: the handle keeps the library mapped.
        if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            std::fprintf(stderr, "fuzz_vsti_chunk: %s does not load: %s\n", path.c_str(), LoadError().c_str());
    }
    closedir(dir);
}

AEffect* g_edition = nullptr;

// At the end of the run the edition is closed as a host closes it, so its
// thread has ended before the program's objects go.
void CloseEdition() {
    if (g_edition) Dispatch(g_edition, effClose);
    g_edition = nullptr;
}

AEffect* OpenEdition() {
    KeepRunFolderLibraries();
    VstPluginMainProc entry = Entry();
    if (!entry) {
        std::fprintf(stderr, "fuzz_vsti_chunk: %s does not load: %s\n", RIV_PLUGEDITION, LoadError().c_str());
        std::abort();
    }
    Host().time.sampleRate = kRate;
    Host().time.tempo = 125.0;
    Host().time.flags = kVstPpqPosValid | kVstTempoValid;
    AEffect* fx = entry(HostCallback);
    if (!fx) {
        std::fprintf(stderr, "fuzz_vsti_chunk: the edition did not start\n");
        std::abort();
    }
    Dispatch(fx, effOpen);
    Dispatch(fx, effSetSampleRate, 0, 0, nullptr, float(kRate));
    Dispatch(fx, effSetBlockSize, 0, kBlockFrames);
    Dispatch(fx, effMainsChanged, 0, 1);
    g_edition = fx;
    std::atexit(CloseEdition);
    return fx;
}

// What the edition wrote reads back here as a whole song (stand-ins for the
// run folder's plug-ins): nothing damaged, skipped or missing.
void CheckSaved(const uint8_t* bytes, size_t size) {
    const std::string path = FuzzWriteTemp(bytes, size, ".ovm");
    std::unique_ptr<FileStream> stream(FileOpen(path.c_str(), "rb"));
    if (!stream) return;
    SongPluginSetup setup = FuzzPluginSetup();
    setup.effectFolders = {RIV_RUN_DIR};
    setup.synthFolders = {RIV_RUN_DIR};
    SongReader reader(setup);
    if (!reader.Probe(stream.get())) __builtin_trap();
    stream->Seek(0, 0);
    LoadContext context;
    std::unique_ptr<Song> song(reader.Load(stream.get(), &context));
    // A plug-in marked as faulted stays unloaded and says so: the mark is kept,
    // nothing is lost. Any other message is.
    static constexpr std::string_view kKeptMark = "left unloaded: it faulted";
    uint32_t lost = 0;
    for (uint32_t i = 0; i < context.count && i < LoadContext::kMaxMessages; ++i) {
        const std::string_view message = context.messages[i];
        if (message.size() >= kKeptMark.size() && message.substr(message.size() - kKeptMark.size()) == kKeptMark) continue;
        std::fprintf(stderr, "fuzz_vsti_chunk: the saved song: %s\n", context.messages[i]);
        ++lost;
    }
    if (!song || lost != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AEffect* fx = OpenEdition();
    static HostOutputs out(kBlockFrames);
    if (size == 0) return 0;
    // The edition reads the host's bytes while setChunk waits.
    Dispatch(fx, effSetChunk, 0, VstIntPtr(size), const_cast<uint8_t*>(data));

    // What the host keeps next: the restored song, current from the frame
    // that serves this request, written back.
    void* saved = nullptr;
    const VstIntPtr savedSize = Dispatch(fx, effGetChunk, 0, 0, &saved);
    if (savedSize < 0 || (savedSize > 0 && !saved)) __builtin_trap();
    if (savedSize > 0) CheckSaved(static_cast<const uint8_t*>(saved), size_t(savedSize));

    // The song plays from the host's start with the transport running.
    Host().time.ppqPos = 0.0;
    Host().time.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
    for (int b = 0; b < kPlayBlocks; ++b) {
        fx->processReplacing(fx, nullptr, out.ptr.data(), kBlockFrames);
        Host().time.ppqPos += kBlockFrames / kRate * Host().time.tempo / 60.0;
    }
    Host().time.flags = kVstPpqPosValid | kVstTempoValid;
    fx->processReplacing(fx, nullptr, out.ptr.data(), kBlockFrames);
    return 0;
}
