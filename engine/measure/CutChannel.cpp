/*
 * Keeps two owned copies of a borrowed byte block and moves bytes between them and the source.
 * Reserve has to succeed before Attach, which writes into the buffers without growing them; the
 * copy methods then work on the bytes_ set there.
 */
#include "engine/measure/CutChannel.h"

#include <algorithm>
#include <new>

namespace quadrel {

// When the second resize throws, the working copy may already be larger, but bytes_ still limits
// what is used.
bool CutChannel::Reserve(size_t byteSize)
{
    try {
        // resize keeps the bytes in use when it throws.
        if (working_.size() < byteSize) {
            working_.resize(byteSize);
        }
        if (backup_.size() < byteSize) {
            backup_.resize(byteSize);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CutChannel::Attach(std::span<const uint8_t> source, size_t byteSize)
{
    source_ = source.first(byteSize);
    bytes_ = byteSize;
    std::copy(source_.begin(), source_.end(), working_.begin());
    std::copy(source_.begin(), source_.end(), backup_.begin());
}

void CutChannel::CopyBackupToWorking()
{
    // The buffers can be longer than the attached data, so bytes_ sets the length and not size().
    std::copy_n(backup_.begin(), bytes_, working_.begin());
}

void CutChannel::CopySourceToWorking()
{
    std::copy(source_.begin(), source_.end(), working_.begin());
}

void CutChannel::CopyWorkingToBackup()
{
    std::copy_n(working_.begin(), bytes_, backup_.begin());
}

const uint8_t* CutChannel::Shown(CutShown shown) const
{
    if (bytes_ == 0) {
        return nullptr;
    }
    switch (shown) {
        case CutShown::Working:
            return working_.data();
        case CutShown::Backup:
            return backup_.data();
        case CutShown::Source:
            return source_.data();
    }
    return nullptr;
}

uint8_t* CutChannel::WritableShown(CutShown shown)
{
    if (bytes_ == 0 || shown == CutShown::Source) {
        return nullptr;
    }
    return shown == CutShown::Working ? working_.data() : backup_.data();
}

void CutChannel::Release()
{
    source_ = {};
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(working_);
    std::vector<uint8_t>().swap(backup_);
    bytes_ = 0;
}

}  // namespace quadrel
