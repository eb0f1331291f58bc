#include "screens/info/InfoServices.h"

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"

SndEngine* InfoServices::Engine() const {
    return main && main->Player() ? &main->Player()->GetEngine() : nullptr;
}

Song* InfoServices::CurrentSong() const {
    return main && main->Player() ? main->Player()->GetSong() : nullptr;
}

InfoServices CurrentInfoServices() {
    InfoServices s;
    s.main = m_pMain;
    s.config = m_pConfig;
    s.data = m_pDataPack;
    s.video = m_pVideo;
    s.screens = m_pScreenManager;
    return s;
}

int SaveSettingsFiles() { return SaveConfigFiles(); }
