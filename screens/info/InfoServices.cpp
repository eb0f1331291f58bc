#include "screens/info/InfoServices.h"

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"
#include "screens/ScreenContext.h"

SndEngine* InfoServices::Engine() const {
    return main && main->Player() ? &main->Player()->GetEngine() : nullptr;
}

Song* InfoServices::CurrentSong() const {
    return main && main->Player() ? main->Player()->GetSong() : nullptr;
}

InfoServices CurrentInfoServices() {
    const ScreenContext c = Context();
    InfoServices s;
    s.main = c.editor;
    s.config = c.config;
    s.data = c.data;
    s.video = c.video;
    s.screens = c.manager;
    return s;
}

int SaveSettingsFiles() { return SaveConfigFiles(); }
