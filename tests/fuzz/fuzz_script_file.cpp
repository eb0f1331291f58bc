// The script file class and binary structures reading a file: a script of our
// own reads the input with OVFile, taking each step from the file itself (a
// value, an array, a structure defined by the following bytes, a seek, a
// close and reopen), with and without byte swaps, and reads back every member.
// Lengths and positions may be numbers read from the file, as a script reading
// a format takes them; element counts stay small (an array of up to 2 GB is
// the script's to ask for).
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "script/app/Actions.h"
#include "script/core/OVDictionary.h"
#include "script/core/ScriptRun.h"

namespace {

// The script has the table, string and math libraries only: structure
// definitions are built as argument lists by a recursive call.
const char* const kReader = R"(
local f
local path
local size

local function U8() return f:Read(OV_UBYTE) end

-- A number as the file holds it in one of the numeric types (any double,
-- NaN and infinities included).
local function Number()
  local t = U8() % 10
  if t == OV_STRING or t == OV_STRINGSZ then t = OV_DOUBLE end
  return f:Read(t)
end

-- A text length: mostly small, some negative, one that far exceeds the file,
-- or any number the file holds.
local function TextLength()
  local b = U8()
  if b == 255 then return 2147483647 end
  if b == 254 then return Number() end
  return b - 8
end

-- A place in the file or just outside it, or any number the file holds.
local function Seek()
  local b = U8()
  if b == 255 then f:SetPosition(Number()) else f:SetPosition(f:Read(OV_UWORD) % (size + 2)) end
end

-- Type -1 .. 10: the codes and one past them on each side.
local function ReadValue()
  local t = U8() % 12 - 1
  if t == OV_STRING then f:Read(t, TextLength()) else f:Read(t) end
end

-- Element type 0..10 (6, 7 and 10 are refused); swap: none, by flag, afterwards.
local function ReadArray()
  local t = U8() % 11
  local n = f:Read(OV_UWORD) % 1024
  local swap = U8() % 3
  local a = OVArray(t, n)
  if swap == 0 then f:ReadArray(a) elseif swap == 1 then f:ReadArray(a, true) else f:ReadArray(a, false) a:ConvertEndian() end
  if n > 0 then a:Get(0) a:Get(n - 1) end
  a:Get(n)
end

-- k members, each a type (one past the codes too), its element type and count
-- or text length, and one of eight names (repeats allowed). The members are
-- put in front of the ones read before, so kinds ends with the type of each
-- name's first member, the one Get finds.
local kinds
local function Def(k, ...)
  if k == 0 then return OVStructDef(...) end
  local t = U8() % 12
  local name = "m" .. (U8() % 8)
  kinds[name] = t
  if t == OV_ARRAY then return Def(k - 1, t, U8() % 11, U8() % 64, name, ...) end
  if t == OV_STRING then return Def(k - 1, t, TextLength(), name, ...) end
  return Def(k - 1, t, name, ...)
end

local function ReadStruct()
  kinds = {}
  local def = Def(U8() % 12)
  local swap = U8() % 2 == 1
  local s = f:ReadStruct(def)
  if swap then s:ConvertEndian() end
  for i = 0, 8 do
    local v = s:Get("m" .. i)
    if kinds["m" .. i] == OV_ARRAY and v ~= nil then
      local n = v:GetSize()
      if n > 0 then v:Get(n - 1) end
      if swap then v:ConvertEndian() end
    end
  end
end

-- Reads on the closed file, then the file again at the same place.
local function Reopen()
  local at = f:GetPosition()
  f:Close()
  f:Read(OV_UDWORD)
  f:ReadArray(OVArray(OV_UWORD, 4), true)
  f:ReadStruct(OVStructDef(OV_UBYTE, "a", OV_STRINGSZ, "b"))
  f:IsOpenned()
  f:GetSize()
  f = OVFile(path, true, true, false)
  f:SetPosition(at)
end

local kSteps = {
  ReadValue, ReadArray, ReadStruct,
  Seek,
  Reopen,
  function() f:Read(OV_STRINGSZ) end,
}

function Main(p)
  path = p:Get("Path")
  f = OVFile(path, true, true, false)
  if f == nil then return end
  size = f:GetSize()
  local steps = 0
  while f:GetPosition() < size and steps < 256 do
    steps = steps + 1
    kSteps[U8() % table.getn(kSteps) + 1]()
  end
end
)";

std::string WriteReader() {
    const std::string path = FuzzTempDir() + "/reader.ovc";
    std::ofstream(path, std::ios::binary) << kReader;
    StartScriptHost();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string reader = WriteReader();
    // One reference kept for the whole run.
    static OVDictionary* params = [] {
        OVDictionary* p = OVDictionary::Create();
        p->SetString("Path", (FuzzTempDir() + "/input.bin").c_str());
        return p;
    }();
    FuzzWriteTemp(data, size, ".bin");
    ExecuteScriptFile(nullptr, reader.c_str(), "Main", params, true);
    return 0;
}
