/*
 * Walks the tag list of a signed scanner file once, in file order, and passes slice fields and
 * slice tables on to the document. The order matters: a table is read with the count known at that
 * moment, so the count tag must come before it.
 */
#include "engine/files/scanner/ScannerSliceImport.h"

#include <cstdlib>
#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/document/ScannerTagList.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/ScannerFileReader.h"
#include "engine/files/scanner/ScannerSliceRecords.h"
#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

constexpr uint16_t GroupSliceFields = 0xE800;
constexpr uint16_t GroupSliceTable = 0xEC00;

uint32_t ApplySliceField(const ScannerTag& tag, VolumeDocument::SliceFields& slicing)
{
    // A tag too short for an int16 is ignored and the field keeps its value.
    if (tag.Data.size() < 2) {
        return ERR_OK;
    }
    const int16_t value = LoadI16(tag.Data.data());
    switch (tag.Element) {
    case 1:
        if (value < 0 || value > static_cast<int16_t>(SLICE_TABLE_ENTRIES)) {
            return ERR_LOAD_FAILED;
        }
        slicing.Count = value;
        // A count of 0 leaves the save mode as it was.
        if (value != 0) {
            slicing.SaveMode = SAVE_MODE_SLICES;
        }
        break;
    case 2:
        slicing.Value = value;
        break;
    case 3:
        // Widened before the sign is dropped, so -32768 gives 32768, which an int16 could not
        // hold.
        slicing.Rows = std::abs(static_cast<int32_t>(value));
        break;
    case 4:
        slicing.RowBytes = value;
        break;
    default:
        break;
    }
    return ERR_OK;
}

}  // namespace

uint32_t ScannerSliceImport::Read(BoundedReader& reader, VolumeDocument& document)
{
    if (!ScannerFileReader::ReadSignature(reader)) {
        return ERR_OK;
    }
    ScannerTagList tags;
    const uint32_t listStatus = tags.Read(reader);
    if (listStatus != ERR_OK) {
        return listStatus;
    }
    document.SetTagCount(tags.Count());
    for (const ScannerTag& tag : std::as_const(tags).Tags()) {
        uint32_t status = ERR_OK;
        if (tag.Group == GroupSliceFields) {
            // Works on a copy that is stored back after each tag, so fields from earlier tags are
            // kept.
            VolumeDocument::SliceFields slicing = document.Slicing();
            status = ApplySliceField(tag, slicing);
            document.SetSlicing(slicing);
        } else if (tag.Group == GroupSliceTable) {
            status =
                ScannerSliceRecords::Read(tag.Data, document.Slicing().Count, document.Slices());
        }
        if (status != ERR_OK) {
            return status;
        }
    }
    return ERR_OK;
}

}  // namespace quadrel
