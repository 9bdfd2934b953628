// Library binding: loading, the call, the log, and the set-up, information
// and file senders.
#include "viewer/binding/TVSMDllWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "platform/ExecutableFolder.h"

namespace quadrel {

namespace {

constexpr const char* kLibraryVariable = "BRISCA_SWEEPCAST";
constexpr const char* kLogVariable = "BRISCA_MSG_LOG";
constexpr const char* kLibraryFileName = "libsweepcast.so";
constexpr const char* kEntryName = "Msg2DPool";
constexpr std::string_view kLoadFailLine = "[Error] Dll Load Fail!!!]";
constexpr std::string_view kLifecycleErrorLine =
    "!!!!!!!!!!!!!!!![Error!]!!!!!!!!!!!!!!!!!!!!!!!!!!";

// Where the library is looked for, in order: $BRISCA_SWEEPCAST alone when it
// is set; else beside the program, where the build puts it, then in the
// library folder of an installed program.
struct LibraryCandidates {
    std::vector<std::string> paths;
    bool named = false;  // the variable named the one path
};

LibraryCandidates FindLibraryCandidates()
{
    const char* configured = std::getenv(kLibraryVariable);
    if (configured != nullptr && configured[0] != '\0') {
        return {{configured}, true};
    }
    const std::string folder = ExecutableFolder();
    return {{folder + "/" + kLibraryFileName,
             folder + "/" + BRISCA_LIBRARIES_FROM_PROGRAM + "/" + kLibraryFileName},
            false};
}

// Why no candidate could be opened, from the loader's message for each (each
// names its file).
std::string NotOpenedReason(const LibraryCandidates& candidates,
                            const std::vector<std::string>& loaderErrors)
{
    std::string errors;
    for (const std::string& error : loaderErrors) {
        errors += (errors.empty() ? "" : "; ") + error;
    }
    if (candidates.named) {
        return std::string("the virtual-scan library that ") + kLibraryVariable +
               " names cannot be loaded (" + errors + ")";
    }
    return std::string("the virtual-scan library ") + kLibraryFileName +
           " cannot be loaded from beside the program or from its library folder (" + errors +
           "); " + kLibraryVariable + " names another file";
}

}  // namespace

TVSMDllWrapper::TVSMDllWrapper(bool load)
{
    const char* logPath = std::getenv(kLogVariable);
    if (logPath != nullptr && logPath[0] != '\0') {
        // A log that cannot be opened stays disabled; the program runs the same.
        static_cast<void>(log_.Open(logPath));
    }
    if (load) {
        Load();
    }
}

TVSMDllWrapper::~TVSMDllWrapper()
{
    images_.reset();
    WriteLog("DLL Free");
    library_.Close();
}

void TVSMDllWrapper::Load()
{
    const LibraryCandidates candidates = FindLibraryCandidates();
    std::vector<std::string> loaderErrors;
    const auto opened = std::ranges::find_if(candidates.paths, [&](const std::string& path) {
        if (library_.Open(path)) {
            return true;
        }
        loaderErrors.push_back(library_.ErrorText());
        return false;
    });
    if (opened == candidates.paths.end()) {
        ReportLoadFailure(NotOpenedReason(candidates, loaderErrors));
        return;
    }
    entry_ = reinterpret_cast<Entry>(library_.Symbol(kEntryName));
    // A library without the entry is closed and the program runs on as after a
    // failed load, instead of stopping.
    if (entry_ == nullptr) {
        library_.Close();
        ReportLoadFailure("the virtual-scan library " + *opened + " has no entry " + kEntryName);
        return;
    }
    loaded_ = true;
    WriteLog("[Comment] Dll Load Success!!!]");
    images_ = std::make_unique<TImages>();
    SendInitVirtualScan();
}

void TVSMDllWrapper::ReportLoadFailure(std::string reason)
{
    loaded_ = false;
    loadFailure_ = std::move(reason);
    WriteLog(kLoadFailLine);
    std::fprintf(stderr, "%.*s %s\n", static_cast<int>(kLoadFailLine.size()), kLoadFailLine.data(),
                 loadFailure_.c_str());
}

int32_t TVSMDllWrapper::CallMsg2DPool()
{
    // Without a library the call is skipped and Result stays as it was.
    if (entry_ != nullptr) {
        try {
            entry_(&request_, &reply_);
        } catch (const std::exception&) {
            // The library's failure leaves the Result word as it stands.
        } catch (...) {
            ClearForeignPointers();
            throw;
        }
    }
    ClearForeignPointers();
    return reply_.Result;
}

void TVSMDllWrapper::WriteLog(std::string_view text)
{
    log_.Write(text);
}

bool TVSMDllWrapper::OwnsBuffer(const void* address)
{
    if (address == scanInfo_.data()) {
        return true;
    }
    if (images_) {
        for (int32_t slot = 1; slot <= TImages::kSlotCount; ++slot) {
            if (address == images_->Slot(slot)->Data()) {
                return true;
            }
        }
    }
    return false;
}

void TVSMDllWrapper::ClearForeignPointers()
{
    // The records keep the words a message does not set, but a Ptr naming caller
    // data (a path, a value, a block on the sender's stack) would dangle after the
    // call and reach the library again with the next message that sets no Ptr of
    // its own. So every request Ptr, and a reply Ptr that is no buffer of the
    // binding, is cleared after each call.
    request_.Ptr = nullptr;
    if (reply_.Ptr != nullptr && !OwnsBuffer(reply_.Ptr)) {
        reply_.Ptr = nullptr;
    }
}

void TVSMDllWrapper::SendGuarded(uint32_t message, std::string_view logLine)
{
    try {
        WriteLog(logLine);
        request_.Msg = message;
        CallMsg2DPool();
    } catch (...) {
        WriteLog(kLifecycleErrorLine);
    }
}

void TVSMDllWrapper::SendInitVirtualScan()
{
    SendGuarded(ICM_INIT_VIRTUALSCAN, "[Msg] ICM_INIT_VIRTUALSCAN");
}

void TVSMDllWrapper::SendCreateVirtualScan()
{
    SendGuarded(ICM_CREATE_VIRTUALSCAN, "[Msg] ICM_CREATE_VIRTUALSCAN");
}

void TVSMDllWrapper::SendReleaseVirtualScan()
{
    SendGuarded(ICM_RELEASE_VIRTUALSCAN, "[Msg] ICM_RELEASE_VIRTUALSCAN");
}

void TVSMDllWrapper::SendExitVirtualScan()
{
    SendGuarded(ICM_EXIT_VIRTUALSCAN, "[Msg] ICM_EXIT_VIRTUALSCAN");
}

void TVSMDllWrapper::ResetStatus()
{
    WriteLog("[Procedure] ReSet Status");
    SendExitVirtualScan();
    SendInitVirtualScan();
}

void TVSMDllWrapper::SendFileLoad(const std::string& path)
{
    WriteLog("[Msg] ICM_FILE_LOAD");
    WriteLog("------[Ptr]  = " + path);
    request_.Msg = ICM_FILE_LOAD;
    // The library only reads the zero-terminated path.
    request_.Ptr = const_cast<char*>(path.c_str());
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSetVScanMode(int32_t mode)
{
    WriteLog("[Msg] ICM_SET_VSCAN_MODE");
    WriteLog("----[Param0] = " + std::to_string(mode));
    request_.Msg = ICM_SET_VSCAN_MODE;
    request_.Param0 = mode;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendGetScanInfo(std::span<uint8_t, kScanInfoBytes> destination)
{
    WriteLog("[Msg] ICM_GET_INFO");
    WriteLog("--[Cmd] ICC_SCAN_INFO");
    request_.Msg = ICM_GET_INFO;
    request_.Cmd = ICC_SCAN_INFO;
    reply_.Ptr = scanInfo_.data();
    CallMsg2DPool();
    std::memcpy(destination.data(), scanInfo_.data(), kScanInfoBytes);
}

void TVSMDllWrapper::SendGetUserInfo(std::span<uint8_t, kUserInfoBytes> buffer)
{
    WriteLog("[Msg] ICM_GET_INFO");
    request_.Msg = ICM_GET_INFO;
    request_.Cmd = ICC_USER_INFO;
    reply_.Ptr = buffer.data();
    CallMsg2DPool();
}

void TVSMDllWrapper::SendGetUser2Info(std::span<uint8_t, kUserInfoBytes> buffer)
{
    WriteLog("[Msg] ICM_GET_INFO");
    request_.Msg = ICM_GET_INFO;
    request_.Cmd = ICC_USER2_INFO;
    reply_.Ptr = buffer.data();
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSetUser2Info(std::span<const uint8_t, kUserInfoBytes> data)
{
    WriteLog("[Msg] ICM_SET_USER2_INFO");
    request_.Msg = ICM_SET_USER2_INFO;
    // The library copies the block and never writes through the pointer.
    request_.Ptr = const_cast<uint8_t*>(data.data());
    CallMsg2DPool();
}

}  // namespace quadrel
