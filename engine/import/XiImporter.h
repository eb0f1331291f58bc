#pragma once
// XI instruments: the instrument part of an XM module saved on its own.
#include "engine/import/Importers.h"

class XiImporter : public InstrumentImporter {
public:
    // Null when the file cannot be opened or ends inside its 298-byte header.
    Instrument* Load(const char* path) override;
    // True when the file starts with "Extended Instrument:".
    bool Probe(const char* path) override;
};
