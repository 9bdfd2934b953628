/*
 * Connects document messages to the main engine: handlers cast the request's or reply's untyped
 * Ptr to the type the command implies, choose the engine call by sub-code and return its status.
 * Pointers are forwarded without a null test, and the engine pointer itself must be set before a
 * handler runs. Data comes back in two ways, either written into the buffer the reply's Ptr
 * already names or as an address that replaces that Ptr.
 */
#include "engine/entry/DocumentMessages.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"

namespace quadrel {

namespace {

const uint8_t* InputBytes(const Msg3DRequest& request)
{
    return static_cast<const uint8_t*>(request.Ptr);
}

// The reply can be const here because that protects the Ptr word itself, not the bytes it points
// to.
uint8_t* OutputBytes(const Msg3DReply& reply)
{
    return static_cast<uint8_t*>(reply.Ptr);
}

// A voxel pointer or the slice table's address replaces the reply's Ptr word;
// on failure the caller's word stays.
uint32_t ReplyWithVolumePointer(int32_t dataCode, Msg3DReply& reply)
{
    // The engine fills a local first, which is what keeps the caller's word intact on failure.
    // Only an address travels back; this function copies no voxels.
    void* voxels = nullptr;
    const uint32_t status = gEngine->GetVolumePointer(dataCode, &voxels);
    if (status == ERR_OK) {
        reply.Ptr = voxels;
    }
    return status;
}

uint32_t ReplyWithSliceTable(Msg3DReply& reply)
{
    PackedBlock* table = nullptr;
    const uint32_t status = gEngine->GetSliceTableRecord(&table);
    if (status == ERR_OK) {
        reply.Ptr = table;
    }
    return status;
}

}  // namespace

uint32_t SetScanInfoMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetScanInfo(InputBytes(request));
}

uint32_t SetVolumeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // The catalogue lets only the three known sub-codes through.
    uint8_t* voxels = static_cast<uint8_t*>(request.Ptr);
    switch (request.Cmd) {
    case ECC_VOLUME_DATA:
        return gEngine->SetVolumeData(voxels);
    case ECC_VOLUME_DATA2:
        return gEngine->SetVolumeData2(voxels);
    default:
        return gEngine->SetVolumeSlices(voxels);
    }
}

uint32_t GetInfoMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // The catalogue lets only the known sub-codes through.
    switch (request.Cmd) {
    // For the three information blocks and the angle tables, the reply's Ptr is an input: it must
    // already name the caller's buffer. No size is passed along, so the caller has to provide
    // enough room. The voxel and slice table sub-codes need no buffer.
    case ECC_INFO_SCAN:
        return gEngine->GetScanInfo(OutputBytes(reply));
    case ECC_INFO_USER:
        return gEngine->GetUserInfo(OutputBytes(reply));
    case ECC_INFO_USER2:
        return gEngine->GetUser2Info(OutputBytes(reply));
    case ECC_INFO_VOLUME_DATA:
        // The data code serves as a selector for which voxel pointer is wanted, not as a value
        // read from the header.
        return ReplyWithVolumePointer(DATA_CODE_GREY, reply);
    case ECC_INFO_VOLUME_DATA2:
        return ReplyWithVolumePointer(DATA_CODE_GREY_COLOR, reply);
    case ECC_INFO_VOLUME_SLICES:
        return ReplyWithVolumePointer(DATA_CODE_GREY_SIGNED, reply);
    case ECC_INFO_TABLE:
        return ReplyWithSliceTable(reply);
    case ECC_INFO_ANGLE_TABLE_1:
        return gEngine->GetAngleTableCopy(AngleTableKind::Line, static_cast<double*>(reply.Ptr));
    // The remaining sub-code asks for the frame angles. A new sub-code without its own case would
    // also land here and write doubles through Ptr.
    default:
        return gEngine->GetAngleTableCopy(AngleTableKind::Frame, static_cast<double*>(reply.Ptr));
    }
}

uint32_t SetUser2InfoMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetUser2Info(InputBytes(request));
}

uint32_t SetUserInfoMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetUserInfo(InputBytes(request));
}

uint32_t SetSliceTableMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetSliceTable(static_cast<const PackedBlock*>(request.Ptr));
}

uint32_t SetAngleTableMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Indexes 0 and 1 match the document's numbering of the line-angle and frame-angle tables.
    // Param0 carries the number of values behind Ptr.
    const int32_t index = request.Cmd == ECC_ANGLE_TABLE_FIRST ? 0 : 1;
    return gEngine->SetAngleTable(index, request.Param0, static_cast<const double*>(request.Ptr));
}

uint32_t FileSaveMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SaveFile(static_cast<const char*>(request.Ptr), request.Param0);
}

uint32_t FileLoadMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->LoadFile(static_cast<const char*>(request.Ptr));
}

uint32_t FileExportMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->ExportBoxVolume(static_cast<const char*>(request.Ptr), request.Param0);
}

uint32_t ExtractBoxVolumesMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->ExtractBoxVolumes();
}

uint32_t ImportVolumeMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // The catalogue lets only the four known sub-codes through.
    switch (request.Cmd) {
    // The import is spread over several messages, and nothing about its progress is kept here. The
    // meaning of Ptr changes with the step: a path in the request when opening, then int32 values
    // in the reply for the header and bytes in the reply for a slice, which Param0 selects.
    case ECC_IMPORT_OPEN:
        return gEngine->ImportVolume(static_cast<const char*>(request.Ptr));
    case ECC_IMPORT_HEADER:
        return gEngine->ImportVolumePart1(static_cast<int32_t*>(reply.Ptr));
    case ECC_IMPORT_SLICE:
        return gEngine->ImportVolumePart2(request.Param0, OutputBytes(reply));
    default:
        return gEngine->ImportVolumePart3();
    }
}

uint32_t ReservedFileMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->ReservedFileOperation();
}

uint32_t ClearDocumentMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->ClearDocument();
}

uint32_t SetContourRecordsMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetContourPoints(request.Param0, InputBytes(request));
}

uint32_t GetContourRecordsMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // A caller can ask for the number first and size its buffer from it: 5 records of 16 bytes
    // each need 80 bytes.
    if (request.Cmd == ECC_CONTOUR_NUMBER) {
        int32_t count = 0;
        const uint32_t status = gEngine->GetContourPointCount(&count);
        reply.Param0 = count;
        return status;
    }
    int32_t copied = 0;
    // Param0 is the capacity in records, not bytes, going in, and the number copied coming out. It
    // is written even on failure, so a call that leaves the counter alone reports 0.
    const uint32_t status = gEngine->GetContourPoints(OutputBytes(reply), request.Param0, copied);
    reply.Param0 = copied;
    return status;
}

}  // namespace quadrel
