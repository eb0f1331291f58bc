#pragma once
// The about screen: the texture tunnel, the wave of level bars over the
// master output and the scroller.
#include <cstdint>
#include <vector>

#include "app/gui/EditorScreens.h"
#include "screens/info/AboutEffects.h"

class PackFile;

// The tunnel's archive entries.
extern const char* const kAboutTableEntry;    // "data\abouttable.raw"
extern const char* const kAboutTextureEntry;  // "data\abouttexture.raw"

// Reads what the entries hold, at most their sizes; the rest stays zero.
// False when either is missing or short.
bool ReadTunnelTables(PackFile* data, TunnelTables* out);

class GAboutTunnelScreen : public GAboutScreen {
public:
    void DrawBackground() override;
    void DrawOverlay() override;
    void Update() override;

    const TunnelTables& Tables() const { return m_tables; }
    const std::vector<uint32_t>& Picture() const { return m_picture; }

private:
    TunnelTables m_tables;
    std::vector<uint32_t> m_picture = std::vector<uint32_t>(kTunnelPixels, 0);
    bool m_firstUse = true;
    uint32_t m_offsetX = 0;
    uint32_t m_animationMs = 0;
};
