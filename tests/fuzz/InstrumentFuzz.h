#pragma once
// Instrument importers under the fuzzer: probe, then load whatever the probe
// said, as the player does; what comes back keeps 16 samples at most and
// every loop inside its sample's values.
#include <memory>

#include "FuzzSupport.h"
#include "engine/model/Instrument.h"
#include "engine/import/Importers.h"

inline void CheckLoadedInstrument(Instrument* instrument) {
    if (!instrument) return;
    for (int i = 0; i < kInstrumentSampleSlots; ++i) {
        const Sample* s = instrument->GetSample(i);
        if (!s) continue;
        if (i >= kInstrumentSamples) __builtin_trap();
        if (s->GetLoopEnd() > s->GetLength() || s->GetLoopStart() > s->GetLoopEnd()) __builtin_trap();
    }
    instrument->Validate();
}

template <class Importer>
int FuzzInstrumentImporter(const std::string& path) {
    Importer importer;
    LoadContext context;
    importer.SetLoadContext(&context);
    importer.Probe(path.c_str());
    std::unique_ptr<Instrument> instrument(importer.Load(path.c_str()));
    CheckLoadedInstrument(instrument.get());
    return 0;
}
