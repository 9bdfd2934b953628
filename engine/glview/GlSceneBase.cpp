#include "engine/glview/GlSceneBase.h"

namespace quadrel {

GlSceneBase::~GlSceneBase() = default;

}  // namespace quadrel
