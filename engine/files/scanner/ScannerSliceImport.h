#pragma once
// The slice import of a scanner file: after the signature, only the slice
// fields (group 0xE800) and the slice table (group 0xEC00) of the tag list
// are taken. A file without the signature gives nothing and no failure.

#include <cstdint>

namespace quadrel {

class BoundedReader;
class VolumeDocument;

class ScannerSliceImport {
public:
    // Into a fresh document: its tag list, slice fields (a slice count other
    // than 0 sets save mode 32) and slice table. ERR_OK; ERR_LOAD_FAILED for
    // a bad tag list, a slice count outside 0 to 256 or a record beyond its
    // tag.
    [[nodiscard]] static uint32_t Read(BoundedReader& reader, VolumeDocument& document);
};

}  // namespace quadrel
