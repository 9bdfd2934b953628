#pragma once
// The orientation view: a small off-screen GL drawing of the volume's frame
// and the selected plane. The engine owns one through a unique_ptr and
// recreates it when it prepares a renderer. Only the polymorphic shell exists
// so far; the orientation renderer replaces this class in place.

namespace quadrel {

class OrientationRenderer {
public:
    OrientationRenderer() = default;
    virtual ~OrientationRenderer();
    OrientationRenderer(const OrientationRenderer&) = delete;
    OrientationRenderer& operator=(const OrientationRenderer&) = delete;
};

}  // namespace quadrel
