#pragma once
// Typed values that toolkit properties and actions are read and written with.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {

enum class GUIDataType : int32_t {
    Vector2 = 0,
    Action = 1,
    String = 2,
    Bool = 3,
    Int = 4,
    Float = 5,
    PointFloat = 6,
    FloatArray = 7,
    NoValue = 8,
};

// The script-visible name of a type ("Vector2" .. "Int"), null for the others.
const char* GUIDataTypeName(GUIDataType type);

// One value with a tagged payload. The owner of a value deletes it; an Action
// value owns its parameter values.
class GUIData {
public:
    static std::unique_ptr<GUIData> Vector2(int32_t x, int32_t y);
    static std::unique_ptr<GUIData> String(std::string text);
    static std::unique_ptr<GUIData> Bool(bool b);
    static std::unique_ptr<GUIData> Int(int32_t i);
    static std::unique_ptr<GUIData> Float(float f);
    static std::unique_ptr<GUIData> PointFloat(int32_t x, int32_t y, float f);
    // The elements stay the caller's; keepAlive (may be null) holds whatever
    // owns them for as long as a copy of it is kept.
    static std::unique_ptr<GUIData> FloatArray(const float* data, int32_t count,
                                               std::shared_ptr<const void> keepAlive = nullptr);
    static std::unique_ptr<GUIData> Action(int32_t index, std::string name);

    GUIDataType type = GUIDataType::NoValue;
    int32_t x = 0, y = 0;       // Vector2, PointFloat
    int32_t i = 0;              // Int
    bool b = false;             // Bool
    float f = 0.0f;             // Float, PointFloat
    std::string text;           // String; the action name of an Action
    int32_t actionIndex = -1;   // Action
    std::vector<std::unique_ptr<GUIData>> params;  // Action
    const float* floats = nullptr;                 // FloatArray
    int32_t count = 0;
    std::shared_ptr<const void> keepAlive;
};

}  // namespace tk
