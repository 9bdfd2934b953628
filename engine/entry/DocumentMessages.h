#pragma once
// Handlers that fill the volume document piece by piece and read it back:
// the information blocks, voxel pointers, slice and angle tables, contour
// records and the document's file messages that need no file.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_SET_SCAN_INFO: Ptr is a SCAN_INFO_BLOCK_BYTES block.
[[nodiscard]] uint32_t SetScanInfoMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_VOLUME: Ptr is voxel buffer 1, 2 or 3 (ECC_VOLUME_DATA,
// ECC_VOLUME_DATA2, ECC_VOLUME_SLICES); the caller keeps it.
[[nodiscard]] uint32_t SetVolumeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_INFO: blocks and angle tables into the buffer at reply.Ptr;
// voxel buffers and the slice table's address into reply.Ptr itself.
[[nodiscard]] uint32_t GetInfoMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_USER2_INFO and ECM_SET_USER_INFO: Ptr is a USER_INFO_BLOCK_BYTES block.
[[nodiscard]] uint32_t SetUser2InfoMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SetUserInfoMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_SLICE_TABLE: Ptr is the header's slice count of PackedBlock entries.
[[nodiscard]] uint32_t SetSliceTableMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_ANGLE_TABLE: P0 doubles at Ptr become the line-angle
// (ECC_ANGLE_TABLE_FIRST) or frame-angle (ECC_ANGLE_TABLE_SECOND) table.
[[nodiscard]] uint32_t SetAngleTableMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILE_SAVE: Ptr is the path, P0 the save mode.
[[nodiscard]] uint32_t FileSaveMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILE_LOAD: Ptr is the path.
[[nodiscard]] uint32_t FileLoadMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILE_EXPORT: plane A's box as a volume file; Ptr is the path, P0 the
// save mode.
[[nodiscard]] uint32_t FileExportMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_EXTRACT_BOX_VOLUMES: the 3D view's box into the renderer's box volumes.
[[nodiscard]] uint32_t ExtractBoxVolumesMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t FileLoadMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_IMPORT_VOLUME: ECC_IMPORT_OPEN (Ptr path), ECC_IMPORT_HEADER (five
// int32 into reply.Ptr), ECC_IMPORT_SLICE (P0 index, image into reply.Ptr),
// ECC_IMPORT_RELEASE.
[[nodiscard]] uint32_t ImportVolumeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILE_RESERVED_1 and ECM_FILE_RESERVED_2.
[[nodiscard]] uint32_t ReservedFileMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILE_CLEAR: the engine gets an empty document.
[[nodiscard]] uint32_t ClearDocumentMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_OBLIQUE_CONTOUR_4SAVE: P0 records of CONTOUR_RECORD_BYTES at Ptr.
// A refused count answers ERR_BAD_COUNT and keeps the stored records.
[[nodiscard]] uint32_t SetContourRecordsMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_OBLIQUE_CONTOUR_4LOAD: the record count into reply.Param0
// (ECC_CONTOUR_NUMBER) or the records into the buffer at reply.Ptr
// (ECC_CONTOUR_DATA): at most request.Param0 records, all of them when
// Param0 is below 1; reply.Param0 the number copied.
[[nodiscard]] uint32_t GetContourRecordsMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
