#pragma once
// A SQLite VFS over the default one that fails the Nth file-system call (once, or from N on)
// with an I/O error or a full disk, and counts the calls. Registered as "fault".
// It also skips fsync when asked, so tests that open many files stay quick.

#include <atomic>

namespace engine::testing {

class FaultVfs {
public:
    enum class Kind {
        IoError,   ///< The call fails with an I/O error.
        DiskFull,  ///< Writes fail with a full disk, other calls with an I/O error.
        Damage,    ///< The call reports a damaged file (SQLITE_CORRUPT).
        NoSpace,   ///< Only writes fail, with a full disk (a disk that has filled up); other calls work.
    };

    static constexpr const char* kName = "fault";

    /// Registers the VFS (once per process).
    static void Register();
    /// Fail call number `n` (1-based, counted from now), and every later call if `persistent`.
    static void Arm(long n, bool persistent, Kind kind);
    /// No more failures; the count restarts.
    static void Disarm();
    static long Calls();
    static long Failures();
    /// Name of the first call that failed since Arm().
    static const char* FailedOperation();
    static void SkipSync(bool skip);
};

}  // namespace engine::testing
