#pragma once
// The engine's GL scene of the VCT views (cross planes or cube faces), owned
// by the engine through a unique_ptr and deleted through this base. Only the
// polymorphic shell exists so far.

namespace quadrel {

class GlSceneBase {
public:
    GlSceneBase() = default;
    virtual ~GlSceneBase();
    GlSceneBase(const GlSceneBase&) = delete;
    GlSceneBase& operator=(const GlSceneBase&) = delete;
};

}  // namespace quadrel
