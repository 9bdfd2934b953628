#pragma once
// The orientation view: a small off-screen GL drawing of the volume's frame
// and the selected plane. The engine owns one through a unique_ptr and
// recreates it when it prepares a renderer. This declaration holds the
// operations the engine's preparation, view sizing and camera hand-over call;
// the GL class implements them in place of this interface. Until it exists
// the engine holds none and skips these calls.
//
// Vectors are three doubles in volume units; every operation answers a result
// code (ERR_ names of quadrel/msg3d.h).

#include <array>
#include <cstdint>

#include "engine/core/ViewMatrix.h"

namespace quadrel {

class OrientationRenderer {
public:
    using Vector = std::array<double, 3>;
    // The three frame vectors of the orientation view.
    using FrameVectors = std::array<Vector, 3>;

    OrientationRenderer() = default;
    virtual ~OrientationRenderer();
    OrientationRenderer(const OrientationRenderer&) = delete;
    OrientationRenderer& operator=(const OrientationRenderer&) = delete;

    // Builds the volume outline from the 16,384-byte header and the line- and
    // frame-angle tables (null for a Cartesian volume).
    [[nodiscard]] virtual uint32_t BuildGeometry(const uint8_t* header, const double* lineAngles,
                                                 const double* frameAngles) = 0;
    // The volume centre the view geometry takes as its view offset.
    [[nodiscard]] virtual uint32_t GetVectorC(Vector& centre) const = 0;
    // Orientation preset 100 to 105.
    [[nodiscard]] virtual uint32_t SetPreset(int16_t preset) = 0;
    // Keeps the current frames as the ones a light preparation returns to.
    [[nodiscard]] virtual uint32_t SaveFrames() = 0;
    // Restores the frames saved with a volume file: the three frame vectors,
    // then vector B and vector A.
    [[nodiscard]] virtual uint32_t SetFrames(const FrameVectors& frames, const Vector& vectorB,
                                             const Vector& vectorA) = 0;
    // Rebuilds the frames from the first saved plane matrix; scannerFile tells
    // whether the volume came from a scanner file.
    [[nodiscard]] virtual uint32_t SetVectorsFromRecord(const ViewMatrix& firstMatrix,
                                                        bool scannerFile) = 0;
    // The GL camera's three frame vectors.
    [[nodiscard]] virtual uint32_t SetVectors(const FrameVectors& vectors) = 0;
    // Size of the orientation image in pixels.
    [[nodiscard]] virtual uint32_t SetOutputSize(int32_t width, int32_t height) = 0;
};

}  // namespace quadrel
