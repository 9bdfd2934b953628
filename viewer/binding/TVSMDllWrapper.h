#pragma once
// The program's only door into the virtual-scan library. It loads
// libsweepcast.so ($BRISCA_SWEEPCAST; else the file beside the executable,
// else the one in an installed program's library folder),
// resolves Msg2DPool, keeps one request and one reply record for its whole
// life and offers one sender per message the program uses. It owns the view
// image buffer set and a 16,384-byte receive buffer for the scan information.
//
// The records are sticky: a sender writes only the words its message uses,
// so every other word still holds what an earlier message left there. The one
// exception is a Ptr word that pointed at memory the binding does not own (a
// caller's buffer or a local): it is set back to null as soon as the call
// returns, so the records never keep a dangling address.
//
// Without the library (load failure, or no Msg2DPool in it) the binding runs
// on: no image buffers exist, senders that need a buffer send nothing, every
// other sender sets its words and returns the Result word as it stands;
// nothing is ever called through a null entry.
//
// Every sender first writes its log lines ("[Msg] " and the message's name,
// then its command and parameter lines); lines that show a returned value
// follow the call. The log is written only when $BRISCA_MSG_LOG names a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/SharedLibrary.h"
#include "sweepcast/msg2d.h"
#include "viewer/binding/MessageLog.h"
#include "viewer/binding/ObliqueEndPoints.h"
#include "viewer/binding/PixelPoint.h"
#include "viewer/binding/PostProcessSender.h"
#include "viewer/binding/SentImage.h"
#include "viewer/binding/TImages.h"

namespace quadrel {

class TVSMDllWrapper final : public PostProcessSender {
public:
    static constexpr size_t kScanInfoBytes = 16384;
    static constexpr size_t kUserInfoBytes = 8192;
    static constexpr size_t kContourPoints = 1000;
    static constexpr int32_t kVctImageSide = 576;

    // With load false (the view being designed) only the records are zeroed.
    // Otherwise loads the library; on success logs "[Comment] Dll Load
    // Success!!!]", creates the 50 image buffers and sends
    // ICM_INIT_VIRTUALSCAN. On failure writes "[Error] Dll Load Fail!!!]" to
    // the log, and to stderr followed by LoadFailure().
    explicit TVSMDllWrapper(bool load);
    // Frees the image buffers, logs "DLL Free" and unloads the library. Sends
    // no exit or release message.
    ~TVSMDllWrapper() override;
    TVSMDllWrapper(const TVSMDllWrapper&) = delete;
    TVSMDllWrapper& operator=(const TVSMDllWrapper&) = delete;

    // Calls the library with the two records and returns the reply's Result
    // word. A standard exception thrown by the library is caught and ignored;
    // without an entry nothing is called. Clears foreign Ptr words afterwards.
    int32_t CallMsg2DPool();
    void WriteLog(std::string_view text);

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    // Why the library was not loaded, naming each file tried; empty when it
    // was loaded or no load was asked for.
    [[nodiscard]] const std::string& LoadFailure() const { return loadFailure_; }
    // Would be set while a background renderer owns the library; nothing sets it.
    [[nodiscard]] bool IsBusy() const { return busy_; }
    [[nodiscard]] const Msg2DRequest& Request() const { return request_; }
    [[nodiscard]] const Msg2DReply& Reply() const { return reply_; }
    // The image buffer set; null without the library.
    [[nodiscard]] TImages* Images() { return images_.get(); }

    // ---- Set-up, information and files
    void SendInitVirtualScan();
    void SendCreateVirtualScan();
    void SendReleaseVirtualScan();
    void SendExitVirtualScan();
    // Exit, then init.
    void ResetStatus();
    void SendFileLoad(const std::string& path);
    void SendSetVScanMode(int32_t mode);
    // Receives the block in the binding's own buffer, then copies it out.
    void SendGetScanInfo(std::span<uint8_t, kScanInfoBytes> destination);
    void SendGetUserInfo(std::span<uint8_t, kUserInfoBytes> buffer);
    void SendGetUser2Info(std::span<uint8_t, kUserInfoBytes> buffer);
    // The library only reads the block.
    void SendSetUser2Info(std::span<const uint8_t, kUserInfoBytes> data);

    // ---- Multi-slice view
    void SendInitMSV();
    void SendExitMSV();
    void SendSetDisplaySize(int32_t width, int32_t height);
    // The reference size in millimetres x 1000, as the library answers and
    // takes it.
    void SendGetRefSizeMM(double& micrometres);
    void SendSetRefSizeMM(double micrometres);
    void SendGetPlaneSize(int32_t plane, int32_t& size);
    void SendSetLayoutSize(int32_t imageCount);
    void SendSetSelectPlane(int32_t plane);
    void SendSetMagnification(int32_t percent);
    void SendSliceOrientation(int32_t orientation);
    // axis 0, 1, 2: ICC_AXIS_X, _Y, _Z; another axis is sent as it is.
    void SendSliceRotation(int32_t axis, int32_t angle);
    // ICC_AXIS_Y when secondAxis, else ICC_AXIS_X.
    void SendSliceTranslation(bool secondAxis, int32_t distance);
    void SendSliceControl(int32_t sliceIndex);
    // Plane type 0, 1, 2: ICC_PLANE_A, _B, _C; another type is sent as it is.
    // Returns 1 after sending; 0, sending nothing, while the binding is busy.
    [[nodiscard]] int32_t SendExecute(int32_t planeType);
    void SendExecuteDirect(int32_t planeType);
    // Grey image of tile 0..23 of plane type 0..2 into its buffer (slot 2k+1);
    // returns the buffer, or null (nothing sent) without one.
    uint8_t* SendGetImage(int32_t planeType, int32_t tile);
    // Colour-channel image of the tile into slot 2k+2.
    uint8_t* SendGetColorImage(int32_t planeType, int32_t tile);
    // Millimetres per pixel x 1000, as the library answers.
    double SendGetMMPerPixel();

    // ---- Post-processing
    void SendPostNone() override;
    void SendPostInvert(bool on) override;
    void SendPostSharpen(bool on, int32_t level) override;
    void SendPostThreshold(bool on, int32_t low, int32_t high) override;
    void SendPostGradientMask(int32_t side, int32_t value) override;
    void SendPostAutoContrast(bool on) override;
    void SendPostFlipImageLR(bool on) override;
    void SendPostFlipImageTB(bool on) override;
    void SendPostSpeckrest(bool on, int32_t value) override;

    // ---- VCT
    void SendVCTInit(bool cross);
    void SendExitVCT();
    // axis 0, 1, 2: ICC_VCT_AXIS_X, _Y, _Z.
    [[nodiscard]] int32_t SendVCTRotation(int32_t axis, int32_t angle);
    [[nodiscard]] int32_t SendVCTMagnification(int32_t percent);
    // Cross: plane 0..2 moves ICC_VCT_PLANE_1..3. Cube: surface 0..5 moves
    // faces 1, 2, 4, 3, 5, 6.
    [[nodiscard]] int32_t SendVCTMove(int32_t offset, bool cross, int32_t plane, int32_t surface);
    void SendVCTBoundaryState(bool on);
    [[nodiscard]] int32_t SendVCTExecute();
    // Into slot 49.
    [[nodiscard]] SentImage SendGetVCTImage();
    // First and last index of VCT planes 1, 2 and 3.
    void SendGetSliceRange(std::array<int32_t, 6>& ranges);
    [[nodiscard]] int32_t SendSetVCTPlaneDir(int32_t surface);
    // The library keeps the palette's address: it must outlive every later
    // VCT message.
    void SendSetVCTColorPalette(int32_t size, const uint8_t* palette);

    // ---- Oblique slicing
    void SendObliqueInit();
    void SendObliqueExit();
    // style 0: line, 1: contour.
    [[nodiscard]] int32_t SendObliqueMouseDown(int32_t style, PixelPoint point);
    [[nodiscard]] int32_t SendObliqueMouseMove(PixelPoint point);
    [[nodiscard]] int32_t SendObliqueMouseUp(PixelPoint point);
    [[nodiscard]] int32_t SendSetObliqueLineControlXY(PixelPoint first, PixelPoint second);
    // type 0, 1, 2.
    [[nodiscard]] int32_t SendObliqueExecute(int32_t type);
    // Into slots 1 and 2.
    [[nodiscard]] SentImage SendGetObliqueImage();
    [[nodiscard]] SentImage SendGetObliqueImage2();
    // variant 0 shifts vertically, 1 horizontally.
    ObliqueEndPoints SendSetObliqueOffset(int32_t variant, int32_t step);
    ObliqueEndPoints SendObliqueLineRotation(int32_t angle);
    // Zeroes the 1,000 points, asks for the stored contour's point count,
    // then for the points with a capacity of 1,000 (Param0), and converts
    // the points the library reports as copied, rounded. lastIndex =
    // converted points - 1 (-1 for none).
    void SendGetObliqueContour4Load(int32_t& lastIndex,
                                    std::span<PixelPoint, kContourPoints> points);

    // ---- OH view
    void SendOHRenderInit(int32_t width, int32_t height);
    void SendOHExecute();
    // Into slot 50; null (nothing sent) without a buffer.
    uint8_t* SendGetOHImage();
    void SendOHExit();

private:
    using Entry = int32_t (*)(Msg2DRequest*, Msg2DReply*);

    void Load();
    void ReportLoadFailure(std::string reason);
    // The four lifecycle senders: a failure of any kind only logs a line.
    void SendGuarded(uint32_t message, std::string_view logLine);
    // Sends an image request into a slot's buffer; nothing without the buffer.
    SentImage SendImageRequest(uint32_t message, int32_t command, int32_t slot,
                               std::initializer_list<std::string_view> logLines);
    void SendPost(int32_t kind, std::string_view commandLine);
    [[nodiscard]] bool OwnsBuffer(const void* address);
    void ClearForeignPointers();

    Msg2DRequest request_{};
    Msg2DReply reply_{};
    std::array<uint8_t, kScanInfoBytes> scanInfo_{};
    MessageLog log_;
    SharedLibrary library_;
    bool loaded_ = false;
    std::string loadFailure_;
    bool busy_ = false;
    Entry entry_ = nullptr;
    std::unique_ptr<TImages> images_;
};

}  // namespace quadrel
