/*
 * Turns a chunk's tag into an object of the class that handles it. The base class keeps only the
 * tag, and the derived classes are known just here, so a new kind of chunk needs a case in Create.
 */
#include "engine/core/QdrChunk.h"

#include "engine/core/QdrAngleChunk.h"
#include "engine/core/QdrInfoChunk.h"
#include "engine/core/QdrPictureChunk.h"
#include "engine/core/QdrRecordChunk.h"
#include "engine/core/QdrSliceChunk.h"
#include "engine/core/QdrUserChunk.h"
#include "engine/core/QdrVoxelChunk.h"

namespace quadrel {

QdrChunk::QdrChunk(uint32_t tag) : tag_(tag) {}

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
        // Classes that serve several tags are given the tag, so that the object knows which one it
        // stands for.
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
    default:
        // An unknown tag gives null rather than an error, so the caller must test the result
        // before using it.
        return nullptr;
    }
}

}  // namespace quadrel
