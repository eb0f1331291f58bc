/*
 * Holds the parameter side shared by the effects: values sit in an atomic array, while names,
 * units, defaults and display factors come from the table given to the constructor. Init has to
 * run before the values mean anything, because the constructor leaves them to it.
 */
#include "plugins/effects/common/OrvelFxFrame.h"

#include <cstdio>

namespace {

// One display text per library, valid until the next GetParamDisplay call on any
// of its objects.
char g_display[256];

}  // namespace

// Keeps the table and name by pointer, so both must outlive the object.
OrvelFxFrame::OrvelFxFrame(const FxParamInfo* table, int count, const char* name)
    : m_table(table), m_count(count < kMaxParams ? count : kMaxParams), m_name(name) {}

int OrvelFxFrame::Init(const int* sampleRate) {
    // Reset goes first: if it fails, the stored values stay as they were.
    const int result = Reset(sampleRate);
    if (result != 0) return result;
    for (int i = 0; i < m_count; ++i) m_params[i].store(m_table[i].defaultValue, std::memory_order_relaxed);
    return 0;
}

void OrvelFxFrame::Reserved() {}

int OrvelFxFrame::GetParamCount() { return m_count; }

float OrvelFxFrame::GetParam(int index) { return Valid(index) ? Param(index) : 0.0f; }

void OrvelFxFrame::SetParam(int index, float value) {
    if (Valid(index)) m_params[index].store(value, std::memory_order_relaxed);
}

const char* OrvelFxFrame::GetParamName(int index) { return Valid(index) ? m_table[index].name : ""; }

const char* OrvelFxFrame::GetParamUnit(int index) { return Valid(index) ? m_table[index].unit : ""; }

const char* OrvelFxFrame::GetParamDisplay(int index) {
    if (!Valid(index)) return "";
    const FxParamInfo& info = m_table[index];
    const float value = Param(index);
    if (info.displayFactor == kFxShapeDisplay) return value < 0.5f ? "Sine" : "Triangle";
    // A value of 0.75 with factor 100 prints as 75.000000.
    std::snprintf(g_display, sizeof g_display, "%f", double(value * info.displayFactor));
    return g_display;
}

const char* OrvelFxFrame::GetName() { return m_name; }
