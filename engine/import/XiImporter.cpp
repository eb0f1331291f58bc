/*
 * Loads a single-instrument file: checks its size, takes the name from a fixed offset and leaves
 * the key map, envelopes and samples to XmInstrumentReader. The signature test is Probe's alone.
 * From the body on, the reads run in file order, each starting where the last one stopped.
 */
#include "engine/import/XiImporter.h"

#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/import/InputFile.h"
#include "engine/import/XmInstrumentReader.h"
#include "engine/model/Instrument.h"

namespace {

constexpr char kId[] = "Extended Instrument:";
constexpr size_t kIdSize = 20;
constexpr int64_t kNameOffset = 21;
constexpr size_t kNameSize = 22;
constexpr int64_t kBodyOffset = 66;
constexpr uint32_t kReserved = 22;
// Body offset, body, reserved bytes and sample count add up to this: 66 + 208 + 22 + 2 = 298.
constexpr size_t kHeaderSize = 298;

}  // namespace

bool XiImporter::Probe(const char* path) {
    InputFile file(path);
    if (!file.get()) return false;
    ByteReader reader(file.get());
    uint8_t head[kHeaderSize];
    size_t got = reader.ReadUpTo(head, sizeof head);
    return got >= kIdSize && std::memcmp(head, kId, kIdSize) == 0;
}

Instrument* XiImporter::Load(const char* path) {
    InputFile file(path);
    if (!file.get()) return nullptr;
    ByteReader reader(file.get());
    if (reader.Size() < int64_t(kHeaderSize)) {
        LogPrintf("\t- ERROR: XI header cut short\n");
        if (m_pContext) m_pContext->AddMessage("XI: the file ends inside its header");
        return nullptr;
    }
    auto instrument = std::make_unique<Instrument>();
    char name[kNameSize + 1];
    reader.SeekTo(kNameOffset);
    reader.Text(name, sizeof name, kNameSize);
    instrument->SetName(name);
    reader.SeekTo(kBodyOffset);
    XmInstrumentReader::ReadBody(reader, instrument.get());
    reader.Skip(kReserved);
    uint16_t samples = reader.U16LE();
    if (!reader.Ok()) return nullptr;  // the size was checked above; a read error
    // ReadSamples adds samples only once all headers are in, so after a failure the instrument is
    // still returned with its name, key map and envelopes.
    if (!XmInstrumentReader::ReadSamples(reader, instrument.get(), samples, m_pContext, "XI") && m_pContext) {
        m_pContext->AddMessage("XI: the file ends inside its sample headers; no samples were loaded");
    }
    return instrument.release();
}
