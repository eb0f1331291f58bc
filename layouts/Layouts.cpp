// The list of every screen layout, in background-id order.
#include "layouts/Layout.h"

#include "layouts/AboutLayout.h"
#include "layouts/AdvEditLayout.h"
#include "layouts/ChanEdLayout.h"
#include "layouts/ConfigLayout.h"
#include "layouts/ConsoleLayout.h"
#include "layouts/CpuScanLayout.h"
#include "layouts/DialogLayout.h"
#include "layouts/DiskOpLayout.h"
#include "layouts/FunGameLayout.h"
#include "layouts/FunVisLayout.h"
#include "layouts/HelpLayout.h"
#include "layouts/InfoChanLayout.h"
#include "layouts/InsEExtLayout.h"
#include "layouts/InsListLayout.h"
#include "layouts/InstrEdLayout.h"
#include "layouts/InstrFltLayout.h"
#include "layouts/LoadingLayout.h"
#include "layouts/MixerLayout.h"
#include "layouts/MultiFxLayout.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/OpRightLayout.h"
#include "layouts/PatternLayout.h"
#include "layouts/SampleEdLayout.h"
#include "layouts/SaveLayout.h"
#include "layouts/SongInfoLayout.h"
#include "layouts/ZapLayout.h"

namespace {

// Each entry points at a layout defined in its own header, so the table owns nothing. A layout
// missing here cannot be found by FindScreenLayout, even if its header is included.
const ScreenLayout* const kLayouts[] = {
    &kInfoChanLayout, &kOpLeftLayout,  &kOpRightLayout, &kInsListLayout,  &kDiskOpLayout,  &kInstrEdLayout,
    &kPatternLayout,  &kConfigLayout,  &kSampleEdLayout, &kAboutLayout,   &kInstrFltLayout, &kCpuScanLayout,
    &kDialogLayout,   &kHelpLayout,    &kAdvEditLayout, &kSongInfoLayout, &kFunVisLayout,  &kMultiFxLayout,
    &kInsEExtLayout,  &kFunGameLayout, &kMixerLayout,   &kZapLayout,      &kLoadingLayout, &kChanEdLayout,
    &kSaveLayout,     &kConsoleLayout,
};

}  // namespace

// The array is static and must not be freed; count may be null when the caller does not need the
// length.
const ScreenLayout* const* GetScreenLayouts(size_t* count) {
    if (count) *count = std::size(kLayouts);
    return kLayouts;
}

// Every layout except the loading notice treats the id after its own as its pressed background.
bool HasPressedTwin(const ScreenLayout& layout) { return layout.backgroundId != kBgLoading; }

const ScreenLayout* FindScreenLayout(uint32_t backgroundId) {
    for (const ScreenLayout* l : kLayouts) {
        const uint32_t id = l->backgroundId;
        // A layout with backgroundId 13 answers to 13 and 14, while the loading layout answers to
        // its own id alone.
        if (backgroundId == id || (backgroundId == id + 1 && HasPressedTwin(*l))) return l;
    }
    // Null means that no layout claims the id, so callers must check for it.
    return nullptr;
}
