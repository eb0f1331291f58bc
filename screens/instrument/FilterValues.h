#pragma once
// The filter editor's rules: value A, value B (never above A), the
// modulation rate (never below 1), the shape and the filter kind, each held
// within what the engine has.
#include <cstdint>

struct InstrumentFilter;

constexpr float kFilterValueMax = 10000.0f;
constexpr uint32_t kFilterKindFirst = 1;
constexpr uint32_t kFilterKindLast = 8;

enum class FilterValue : uint8_t { A, B, Rate };

// "-" (delta < 0) and "+" of a row.
void StepFilterValue(InstrumentFilter& f, FilterValue which, int delta);
// The slider's x fraction to the row's value.
void SetFilterValueFromSlider(InstrumentFilter& f, FilterValue which, float fraction);
float FilterValueOf(const InstrumentFilter& f, FilterValue which);
// Slider steps and knob position of a row.
int FilterSliderSteps(FilterValue which);
int FilterSliderPosition(const InstrumentFilter& f, FilterValue which);
// +1 / -1 within 1..8 (a stored kind outside is brought inside first).
void StepFilterKind(InstrumentFilter& f, int delta);
// The kind the names are asked of: the stored kind held within 1..8.
uint32_t HeldFilterKind(const InstrumentFilter& f);
void SetFilterShape(InstrumentFilter& f, uint32_t shape);
