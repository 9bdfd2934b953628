#pragma once
// The orientation view (OH): a small off-screen drawing of the scanned region
// as a translucent shell with the current section plane in it. The engine owns
// one through a unique_ptr, recreated when it prepares a renderer, and forwards
// its orientation messages here. The operations are virtual so that the
// engine's tests can stand a recording double in its place.
//
// Vectors are three doubles; every operation answers a result code (ERR_ names
// of quadrel/msg3d.h).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/glview/GlContext.h"
#include "engine/glview/OrientationCamera.h"
#include "engine/glview/OrientationShell.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel {

class OrientationRenderer {
public:
    using Vector = std::array<double, 3>;
    // The three frame vectors (view vectors) of the orientation camera.
    using FrameVectors = std::array<Vector, 3>;

    OrientationRenderer();
    virtual ~OrientationRenderer();
    OrientationRenderer(const OrientationRenderer&) = delete;
    OrientationRenderer& operator=(const OrientationRenderer&) = delete;

    // ---- Geometry ------------------------------------------------------------------
    // Builds the shell outline, ranges and camera from the 16,384-byte header
    // and the line- and frame-angle tables (null for a Cartesian volume; the
    // caller guarantees that each holds the header's count). 1; 1108 for a null
    // header or a missing table; 1110 for a count below 1 or above 2047 or a
    // value that is not finite (nothing built).
    [[nodiscard]] virtual uint32_t BuildGeometry(const uint8_t* header, const double* lineAngles,
                                                 const double* frameAngles);
    // The volume centre the view geometry takes as its view offset.
    [[nodiscard]] virtual uint32_t GetVectorC(Vector& centre) const;
    // The slice ranges (header units) of the model's three coordinates.
    [[nodiscard]] virtual uint32_t GetRanges(std::array<int32_t, 3>& minima, std::array<int32_t, 3>& maxima) const;
    // Image size, 0 to 576 per side: 1; 1111 outside (nothing changed); 1119
    // when the volume's largest dimension is 0 (the size is kept, the camera
    // position is not rescaled).
    [[nodiscard]] virtual uint32_t SetOutputSize(int32_t width, int32_t height);

    // ---- Drawing ---------------------------------------------------------------------
    // Creates a new surface and context at the output size (0 counts as 1),
    // fits the camera to the shell and compiles the model list. 1; the
    // context's 1113 or 1108.
    [[nodiscard]] virtual uint32_t RenderToImage();
    // Draws the shell with the current section plane into this renderer's
    // surface. 1; 1108 before the first render; a shell of radius 0 (nothing
    // to draw) leaves the cleared image.
    [[nodiscard]] virtual uint32_t Draw();
    // Copies the width x height x 3-byte image (bottom row first, BGR) into
    // destination. 1; 1108 for a null destination or before the first render.
    [[nodiscard]] virtual uint32_t CopyImage(uint8_t* destination);
    // Frees the surface and context; the next render makes new ones. 1.
    [[nodiscard]] virtual uint32_t ReleaseContext();

    // ---- Camera ----------------------------------------------------------------------
    // Plane code 70-73 or 75-85 (others are stored too); 1109 for 74.
    [[nodiscard]] virtual uint32_t SetPlaneCode(int16_t planeCode);
    // Orientation preset 100 to 105, stored as given; 1.
    [[nodiscard]] virtual uint32_t SetPreset(int16_t preset);
    // Back to the built frame and position with no moves; 1.
    [[nodiscard]] virtual uint32_t ResetCamera();
    // The preparation's name for ResetCamera.
    [[nodiscard]] virtual uint32_t SaveFrames();
    // Restores the frames saved with a volume file: the three frame vectors,
    // then vector B (position) and vector A (move amounts); 1.
    [[nodiscard]] virtual uint32_t SetFrames(const FrameVectors& frames, const Vector& vectorB,
                                             const Vector& vectorA);
    // Rebuilds the frames from the first saved plane matrix; scannerFile tells
    // whether the volume came from a scanner file; 1.
    [[nodiscard]] virtual uint32_t SetVectorsFromRecord(const ViewMatrix& firstMatrix, bool scannerFile);
    [[nodiscard]] virtual uint32_t SetVectors(const FrameVectors& vectors);
    [[nodiscard]] virtual uint32_t GetVectors(FrameVectors& vectors) const;
    // Vector A: the move amounts per frame axis.
    [[nodiscard]] virtual uint32_t SetVectorA(const Vector& amounts);
    [[nodiscard]] virtual uint32_t GetVectorA(Vector& amounts) const;
    // Vector B: the point where the section planes cross.
    [[nodiscard]] virtual uint32_t SetVectorB(const Vector& position);
    [[nodiscard]] virtual uint32_t GetVectorB(Vector& position) const;
    // Moves the section plane by amount slices of sliceSpacing voxels each
    // (OrientationCamera::MoveSlice). 1; 1109 for plane codes outside 70-73
    // and 82-85; 1111 for a spacing that is 0 or not finite.
    [[nodiscard]] virtual uint32_t MoveSlice(double sliceSpacing, double amount);
    // Moves within the plane by pixels of the pixel scale; results as MoveSlice.
    [[nodiscard]] virtual uint32_t Translate(int32_t first, int32_t second, double pixelScale);
    // Turns the frame about axis 0, 1 or 2 (1109 otherwise) by degrees.
    [[nodiscard]] virtual uint32_t RotateAxis(int16_t axis, double degrees);

    // The camera as the drawing sees it (for inspection).
    [[nodiscard]] const OrientationCamera& Camera() const { return camera_; }
    [[nodiscard]] const ShellOutline& Outline() const { return outline_; }
    // Camera orientation for drawing: up and view direction.
    [[nodiscard]] const Vec3& UpVector() const { return upVector_; }
    [[nodiscard]] const Vec3& ViewDirection() const { return viewDirection_; }
    [[nodiscard]] int32_t OutputWidth() const { return outputWidth_; }
    [[nodiscard]] int32_t OutputHeight() const { return outputHeight_; }
    [[nodiscard]] const ShellFit& Fit() const { return fit_; }

private:
    void AimCamera(const CameraFrame& initialFrame);
    void SetProjection(const GlApi& gl, int32_t width, int32_t height) const;
    void DrawPasses(const GlApi& gl) const;

    ShellOutline outline_;
    OrientationCamera camera_;
    Vec3 upVector_{};
    Vec3 viewDirection_{};
    int32_t outputWidth_ = 1;
    int32_t outputHeight_ = 1;
    std::unique_ptr<GlContext> context_;
    ShellFit fit_;
    // A render succeeded on the current context; the model list exists.
    bool rendered_ = false;
    bool hasModel_ = false;
};

}  // namespace quadrel
