/*
 * Builds typed values for properties and actions. Each factory starts from a default GUIData
 * through Make, sets the tag and fills just the fields that tag uses, so the rest keep their
 * defaults. The result comes back as a unique_ptr, so the caller owns it.
 */
#include "toolkit/model/GUIData.h"

namespace tk {

const char* GUIDataTypeName(GUIDataType type) {
    switch (type) {
    case GUIDataType::Vector2: return "Vector2";
    case GUIDataType::Action: return "Action";
    case GUIDataType::String: return "String";
    case GUIDataType::Bool: return "Bool";
    case GUIDataType::Int: return "Int";
    // Float, PointFloat, FloatArray and NoValue end here, so test for null before using the result
    // as a string.
    default: return nullptr;
    }
}

namespace {
std::unique_ptr<GUIData> Make(GUIDataType t) {
    auto d = std::make_unique<GUIData>();
    d->type = t;
    return d;
}
}  // namespace

std::unique_ptr<GUIData> GUIData::Vector2(int32_t x, int32_t y) {
    auto d = Make(GUIDataType::Vector2);
    d->x = x;
    d->y = y;
    return d;
}
std::unique_ptr<GUIData> GUIData::String(std::string text) {
    auto d = Make(GUIDataType::String);
    d->text = std::move(text);
    return d;
}
std::unique_ptr<GUIData> GUIData::Bool(bool b) {
    auto d = Make(GUIDataType::Bool);
    d->b = b;
    return d;
}
std::unique_ptr<GUIData> GUIData::Int(int32_t i) {
    auto d = Make(GUIDataType::Int);
    d->i = i;
    return d;
}
std::unique_ptr<GUIData> GUIData::Float(float f) {
    auto d = Make(GUIDataType::Float);
    d->f = f;
    return d;
}
std::unique_ptr<GUIData> GUIData::PointFloat(int32_t x, int32_t y, float f) {
    auto d = Make(GUIDataType::PointFloat);
    d->x = x;
    d->y = y;
    d->f = f;
    return d;
}
std::unique_ptr<GUIData> GUIData::FloatArray(const float* data, int32_t count, std::shared_ptr<const void> keepAlive) {
    auto d = Make(GUIDataType::FloatArray);
    d->floats = data;
    // A null pointer or a negative count becomes 0, so a loop bounded by count reads no element.
    d->count = data && count > 0 ? count : 0;
    d->keepAlive = std::move(keepAlive);
    return d;
}
std::unique_ptr<GUIData> GUIData::Action(int32_t index, std::string name) {
    auto d = Make(GUIDataType::Action);
    d->actionIndex = index;
    // params stays empty here; SetActionScript refuses the value until a String parameter is
    // added.
    d->text = std::move(name);
    return d;
}

}  // namespace tk
