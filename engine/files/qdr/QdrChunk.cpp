/*
 * Ties each directory tag to the class that can parse its payload, and keeps the tag with the
 * chunk so that later steps can tell what it holds.
 */
#include "engine/files/qdr/QdrChunk.h"

#include "engine/files/qdr/QdrAngleChunk.h"
#include "engine/files/qdr/QdrInfoChunk.h"
#include "engine/files/qdr/QdrPictureChunk.h"
#include "engine/files/qdr/QdrRecordChunk.h"
#include "engine/files/qdr/QdrSliceChunk.h"
#include "engine/files/qdr/QdrUserChunk.h"
#include "engine/files/qdr/QdrVoxelChunk.h"

namespace quadrel {

QdrChunk::QdrChunk(uint32_t tag) : tag_(tag) {}

// Virtual, since Create hands out derived chunks that are destroyed through a QdrChunk pointer.
QdrChunk::~QdrChunk() = default;

uint32_t QdrChunk::Tag() const
{
    return tag_;
}

std::unique_ptr<QdrChunk> QdrChunk::Create(uint32_t tag)
{
    switch (tag) {
    case QDR_TAG_INFO_BLOCK:
        return std::make_unique<QdrInfoChunk>();
    case QDR_TAG_USER_INFO:
    case QDR_TAG_USER2_INFO:
        // Classes that serve several tags are given the tag, the only thing that tells their
        // chunks apart.
        return std::make_unique<QdrUserChunk>(tag);
    case QDR_TAG_ANGLE_TABLES:
        return std::make_unique<QdrAngleChunk>();
    case QDR_TAG_VOXELS_1:
    case QDR_TAG_VOXELS_2:
    case QDR_TAG_VOXELS_3:
        return std::make_unique<QdrVoxelChunk>(tag);
    case QDR_TAG_SLICE_TABLE:
        return std::make_unique<QdrSliceChunk>();
    case QDR_TAG_TABLE_361_A:
    case QDR_TAG_TABLE_361_B:
    case QDR_TAG_TABLE_361_C:
    case QDR_TAG_TABLE_361_D:
        return std::make_unique<QdrPictureChunk>(tag);
    case QDR_TAG_RECORD_LIST:
        return std::make_unique<QdrRecordChunk>();
    // A caller cannot skip such a chunk, because its payload's length is unknown.
    default:
        return nullptr;
    }
}

}  // namespace quadrel
