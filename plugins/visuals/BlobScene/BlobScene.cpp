// BlobScene: the ray-traced visual's library export.
#include "plugins/visuals/BlobScene/RayVisual.h"
#include "plugins/visuals/common/VisualExport.h"

RIV_VISUAL_EXPORT VisualFX* GetVisualFX() { return visual::MakeVisual<rt::RayVisual>(); }
