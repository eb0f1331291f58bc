/*
 * Keeps one program-wide sample edit handler, null until set; setting another replaces it.
 */
#include "app/editor/EditorHost.h"

namespace {
SampleEditHandler g_sampleEditHandler = nullptr;
}

void SetSampleEditHandler(SampleEditHandler handler) { g_sampleEditHandler = handler; }

SampleEditHandler GetSampleEditHandler() { return g_sampleEditHandler; }
