/*
 * Lets scripts open a host file, move in it, read values from it and write text to it. New opens
 * the stream and hands the script a reference-counted object, whose stream lives until Close or
 * the object's end. The reading functions share one file position, so each read starts where the
 * last one stopped. ReadStruct walks a definition's members in order and fills a new record with
 * them. The OVFile methods that read bytes use the stream without testing it, so the script
 * functions test Stream() first.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"
#include "script/data/OVArray.h"
#include "script/data/OVStruct.h"

const NamedScriptTypeInfo kOVFileType("OVFile");

namespace {

// These numbers are passed straight to Seek64 as its origin argument, so they can't be renumbered
// freely.
enum SeekOrigin { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// One open file of the host, read value by value, by array or by structure.
class OVFile final : public OVObject {
public:
    OVFile() : OVObject(&kOVFileType) {}
    ~OVFile() override { Close(); }

    bool Open(const char* path, const char* mode) {
        m_stream.reset(FileOpen(path, mode));
        return m_stream != nullptr;
    }
    void Close() {
        // The stream is dropped after closing, so a second Close, or the destructor after a
        // script's Close, finds null and does nothing.
        if (m_stream) m_stream->Close();
        m_stream.reset();
    }
    FileStream* Stream() const { return m_stream.get(); }

    // The end's position, the current one kept: text written and not yet
    // flushed counts.
    int64_t Size() {
        if (!m_stream) return 0;
        // The size is found by moving to the end, so the old position has to be saved first and
        // restored last. Without the restore, asking for the size would make the next read start
        // at the end.
        const int64_t at = m_stream->Tell64();
        m_stream->Seek64(0, kSeekEnd);
        const int64_t size = m_stream->Tell64();
        m_stream->Seek64(at, kSeekStart);
        return size;
    }
    int64_t Position() { return m_stream ? m_stream->Tell64() : 0; }
    // Held at 0 because a position may lie past the end, and callers turn the result into an
    // unsigned size.
    int64_t Remaining() { return std::max<int64_t>(0, Size() - Position()); }

    // Fills n bytes from the file; what lies past its end reads 0.
    void ReadInto(uint8_t* data, size_t n) {
        // A request for no bytes skips the stream, as an empty vector's data pointer may be null.
        // On a short read only the tail is cleared: 4 bytes wanted with 1 left keeps that byte and
        // zeroes the other 3.
        const size_t got = n > 0 ? m_stream->Read(data, 1, n) : 0;
        if (got < n) std::memset(data + got, 0, n - got);
    }
    std::vector<uint8_t> ReadBytes(size_t n) {
        std::vector<uint8_t> bytes(n);
        ReadInto(bytes.data(), n);
        return bytes;
    }
    // Bytes up to a zero byte or the end of the file.
    std::string ReadZeroTerminated() {
        // The zero byte is consumed but not stored, so the next read starts just after it.
        std::string text;
        uint8_t c = 0;
        while (m_stream->Read(&c, 1, 1) == 1 && c != 0) text += char(c);
        return text;
    }

private:
    std::unique_ptr<FileStream> m_stream;
};

struct FileClass : ScriptClass<FileClass, OVFile> {
    static constexpr const char* kName = "OVFile";
    static const ScriptMethod kMethods[];
};

// An argument that was left out counts as true. n is a fixed stack index, unlike the advancing arg
// of the argument readers.
bool OptionalFlag(lua_State* L, int n) { return GetScriptVM(L)->GetTop() < n || GetScriptVM(L)->CheckBoolean(n) != 0.0; }

int New(lua_State* L) {
    int arg = 1;
    const std::string path = GetArgString(L, arg);
    const bool read = OptionalFlag(L, 2);
    const bool binary = OptionalFlag(L, 3);
    const bool warn = OptionalFlag(L, 4);
    // With the defaults this is "rb"; read false and binary false give "wt".
    const std::string mode = std::string(read ? "r" : "w") + (binary ? "b" : "t");
    // The reference is held here while opening, so the early return on failure also frees the
    // object.
    ScriptRef<OVFile> file(new OVFile);
    if (!file->Open(path.c_str(), mode.c_str())) {
        if (warn) ScriptWarning(L, "File(%s) can't be openned", path.c_str());
        return 0;
    }
    return PushObjectRef(L, file.get());
}

int IsOpenned(lua_State* L, OVFile* f, int, int results) {
    PushResultBool(L, f->Stream() != nullptr, results);
    return results;
}

int Close(lua_State*, OVFile* f, int, int results) {
    f->Close();
    return results;
}

int GetSize(lua_State* L, OVFile* f, int, int results) {
    // Lua gets the 64-bit size as a double, which is exact up to 2^53 bytes.
    PushResultDouble(L, double(f->Size()), results);
    return results;
}

int GetPosition(lua_State* L, OVFile* f, int, int results) {
    PushResultDouble(L, double(f->Position()), results);
    return results;
}

int SetPosition(lua_State* L, OVFile* f, int arg, int results) {
    const int32_t pos = GetArgInt(L, arg);
    if (!f->Stream()) return results;
    if (pos < 1 || pos > f->Size()) {
        ScriptWarning(L, "Position parameter out of range");
        return results;
    }
    f->Stream()->Seek64(pos, kSeekStart);
    return results;
}

// A value of a numeric type from its bytes.
void PushNumberBytes(lua_State* L, int32_t type, const std::vector<uint8_t>& bytes, int& results) {
    // Needs at least ScriptElementSize(type) bytes in the vector. Every numeric type leaves as a
    // double.
    PushResultDouble(L, ReadScriptElement(type, bytes.data()), results);
}

int Read(lua_State* L, OVFile* f, int arg, int results) {
    const int32_t type = GetArgInt(L, arg);
    if (!f->Stream()) return results;
    // The range test depends on the order of the type constants, with both text types lying inside
    // the range.
    if (type < OV_UBYTE || type > OV_DOUBLE) {
        ScriptWarning(L, "Datatype invalid");
        return results;
    }
    if (type == OV_STRING) {
        const int32_t size = GetArgInt(L, arg);
        if (size < 0) {
            ScriptWarning(L, "Size parameter out of range");
            PushResultCString(L, "", results);
            return results;
        }
        // Limiting the size to what remains keeps a huge request from allocating a huge buffer.
        // The position moves over the full count even when the text stops at an earlier zero: 8
        // bytes holding "AB" and then zeros give "AB" and advance by 8.
        const std::vector<uint8_t> bytes = f->ReadBytes(size_t(std::min<int64_t>(size, f->Remaining())));
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        PushResultString(L, std::string(bytes.begin(), end), results);
        return results;
    }
    if (type == OV_STRINGSZ) {
        PushResultString(L, f->ReadZeroTerminated(), results);
        return results;
    }
    // At the end of the file the missing bytes are zero, so a number read there is 0 with no
    // warning.
    PushNumberBytes(L, type, f->ReadBytes(ScriptElementSize(type)), results);
    return results;
}

int ReadArray(lua_State* L, OVFile* f, int arg, int results) {
    // Check takes the index by value, so arg is advanced by hand here.
    OVArray* array = OVArray::Check(L, arg++);
    const bool convert = GetScriptVM(L)->GetTop() > 2 && GetArgBool(L, arg);
    if (!f->Stream()) return results;
    // The array's own type and count decide how many bytes are read, and elements past the end of
    // the file become zero.
    f->ReadInto(array->GetData(), array->GetByteSize());
    if (convert) array->ConvertEndian(L);
    return results;
}

int ReadStruct(lua_State* L, OVFile* f, int arg, int results) {
    OVStructDef* def = OVStructDef::Check(L, arg);
    if (!f->Stream()) return results;
    ScriptRef<OVStruct> s(new OVStruct);
    s->Bind(def);
    // The record is pushed before it is filled, so the script receives it even when some members
    // are skipped below.
    results += PushObjectRef(L, s.get());

    const auto& members = def->Members();
    for (size_t i = 0; i < members.size(); ++i) {
        const MemberDef& m = members[i];
        // Bind made one value for each member, so the same index serves both lists.
        OVStruct::Value& v = s->Values()[i];
        if (m.type == OV_STRING) {
            if (m.length < 0) {
                ScriptWarning(L, "Size parameter out of range");
                continue;
            }
            v.bytes = f->ReadBytes(size_t(std::min<int64_t>(m.length, f->Remaining())));
            // The added zero means the stored bytes hold a terminator even when the field was
            // full: "AB" in a 2-byte field is kept as 3 bytes.
            v.bytes.push_back(0);
        } else if (m.type == OV_STRINGSZ) {
            const std::string text = f->ReadZeroTerminated();
            v.bytes.assign(text.begin(), text.end());
            v.bytes.push_back(0);
        } else if (m.type == OV_ARRAY) {
            ScriptRef<OVArray> array(OVArray::Create());
            if (array->Allocate(m.elementType, m.length) != OVArray::AllocateResult::kOk) {
                RaiseScriptError(GetScriptVM(L), "Array member type can't be created");
            }
            f->ReadInto(array->GetData(), array->GetByteSize());
            // The local reference is released at the end of this block. This extra one belongs to
            // the record, which releases it in OVStruct::Clear.
            array->AddRef();
            v.array = array.get();
        } else if (ScriptElementSize(m.type) > 0) {
            v.bytes = f->ReadBytes(ScriptElementSize(m.type));
        } else {
            // Nothing is read for such a member, so the next one is read from the same position.
            ScriptWarning(L, "MemberName type unknown, possible bug in script function");
            continue;
        }
        // Reached only when the member was read. The skipping branches leave it false, and the
        // record's Get then warns instead of using an empty value.
        v.filled = true;
    }
    return results;
}

int Print(lua_State* L, OVFile* f, int arg, int results) {
    ScriptVM* vm = GetScriptVM(L);
    const int top = vm->GetTop();
    for (int i = arg; i <= top; ++i) {
        // The argument is fetched before the stream test, so arguments are checked as strings even
        // when the file is closed.
        const std::string text = vm->CheckString(i);
        if (!f->Stream()) continue;
        // The item size is 1, so the result counts bytes and a smaller count means a partial
        // write. Arguments are written one after another with no separator.
        if (f->Stream()->Write(text.data(), 1, text.size()) < text.size()) {
            ScriptWarning(L, "Possible error writting string to file");
        }
    }
    return results;
}

using C = FileClass;
const ScriptMethod FileClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"IsOpenned", ScriptThunk<C, IsOpenned>},
    {"Close", ScriptThunk<C, Close>},
    {"GetSize", ScriptThunk<C, GetSize>},
    {"GetPosition", ScriptThunk<C, GetPosition>},
    {"SetPosition", ScriptThunk<C, SetPosition>},
    {"Read", ScriptThunk<C, Read>},
    {"ReadArray", ScriptThunk<C, ReadArray>},
    {"ReadStruct", ScriptThunk<C, ReadStruct>},
    {"Print", ScriptThunk<C, Print>},
    {nullptr, nullptr},
};

}  // namespace

const ScriptClassDef kOVFileClass{"OVFile", FileClass::kMethods, New, ReleaseScriptObject};
