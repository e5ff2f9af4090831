/*
 * Sits between SQLite and its default VFS, forwarding calls and making chosen ones fail.
 * Register() must run before a database is opened under this VFS name, since it finds the default
 * VFS that the wrappers forward to. Open() then pairs SQLite's file object with a real one, and
 * the I/O wrappers count a call and test it against the armed fault before passing it on. The
 * counters and settings are process-wide, so all files opened through this VFS share one call
 * sequence and one fault.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace engine::testing {

namespace {

std::atomic<long> g_calls{0};
std::atomic<long> g_failAt{0};  // 0: off
std::atomic<bool> g_persistent{false};
std::atomic<int> g_kind{0};
std::atomic<long> g_failures{0};
std::atomic<bool> g_skipSync{false};
sqlite3_vfs* g_base = nullptr;

// Points at a __func__ string, which has static storage, so it stays valid after the failing call
// returns.
std::atomic<const char*> g_failedOp{""};

// True when this call is to fail.
#define Hit() HitAt(__func__, false)
// A macro, because __func__ must expand inside the calling wrapper to record a name such as
// "Write".
#define HitWrite() HitAt(__func__, true)
// Counts the call even when no fault is armed. With n = 3, calls 1 and 2 pass and call 3 fails;
// call 4 fails too only if the fault is persistent. Under NoSpace other calls still use up
// numbers: if call 3 is a read it passes, and a one-time fault then never fires, while a
// persistent one hits the first write after it.
bool HitAt(const char* op, bool isWrite) {
    const long n = ++g_calls;
    const long at = g_failAt.load();
    const bool eligible = isWrite || static_cast<FaultVfs::Kind>(g_kind.load()) != FaultVfs::Kind::NoSpace;
    const bool hit = eligible && at > 0 && (n == at || (g_persistent.load() && n > at));
    if (hit && g_failures++ == 0) g_failedOp = op;
    return hit;
}

// The code a failing call returns: `code` (an I/O error) unless the kind says otherwise.
int Fail(int code, bool isWrite = false) {
    switch (static_cast<FaultVfs::Kind>(g_kind.load())) {
        case FaultVfs::Kind::DiskFull:
        case FaultVfs::Kind::NoSpace: return isWrite ? SQLITE_FULL : code;
        case FaultVfs::Kind::Damage: return SQLITE_CORRUPT;
        default: return code;
    }
}

// SQLite allocates this block from szOsFile; the default VFS's own file object is a separate
// allocation owned by Open() and Close().
struct File {
    sqlite3_file base;  // Must come first: SQLite hands us this pointer.
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Neither counted nor a fault site, so the real file object is always freed.
int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (Hit()) return Fail(SQLITE_IOERR_READ);
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (HitWrite()) return Fail(SQLITE_IOERR_WRITE, true);
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (Hit()) return Fail(SQLITE_IOERR_TRUNCATE);
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
// The fault test comes before the skip, so a sync keeps its call number and can fail even when
// real syncing is off.
int Sync(sqlite3_file* f, int flags) {
    if (Hit()) return Fail(SQLITE_IOERR_FSYNC);
    if (g_skipSync.load()) return SQLITE_OK;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (Hit()) return Fail(SQLITE_IOERR_FSTAT);
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    if (Hit()) return Fail(SQLITE_IOERR_LOCK);
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    // An unlock that fails leaves SQLite's idea of the lock out of step with the file; the unix
    // VFS never fails it in practice, so it is not a fault site.
    ++g_calls;
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    if (Hit()) return Fail(SQLITE_IOERR_CHECKRESERVEDLOCK);
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (Hit()) return Fail(SQLITE_IOERR_SHMMAP);
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
// The flag is tested first, so releasing a shared-memory lock isn't counted at all, whereas
// Unlock() does count.
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // Unlocking never fails (as with xUnlock); taking a lock may.
    if ((flags & SQLITE_SHM_LOCK) && Hit()) return Fail(SQLITE_IOERR_SHMLOCK);
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

const sqlite3_io_methods kMethods = {2,  // No xFetch/xUnfetch: SQLite then reads through xRead, where faults can hit.
                                     Close,       Read,       Write,
                                     Truncate,    Sync,       FileSize,
                                     Lock,        Unlock,     CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics,
                                     ShmMap,      ShmLock,    ShmBarrier,
                                     ShmUnmap,    nullptr,    nullptr};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    // SQLite calls xClose after a failed open only if pMethods is set. Keeping it null until the
    // real file is open stops Close() from using an unset `real`.
    f->base.pMethods = nullptr;
    if (Hit()) return Fail(SQLITE_CANTOPEN);
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_base->szOsFile));
    if (f->real == nullptr) return SQLITE_NOMEM;
    // Zeroed so that pMethods reads as null if the default VFS fails before setting it.
    std::memset(f->real, 0, static_cast<size_t>(g_base->szOsFile));
    int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A VFS may set pMethods and still report failure, and such a file must be closed before
        // its memory is freed.
        if (f->real->pMethods) f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}
// The directory sync requested by syncDir is passed on even when SkipSync is set, which affects
// only Sync().
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (Hit()) return Fail(SQLITE_IOERR_DELETE);
    return g_base->xDelete(g_base, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (Hit()) return Fail(SQLITE_IOERR_ACCESS);
    return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_base->xDlError(g_base, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_base->xDlSym(g_base, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_base->xDlClose(g_base, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
    // A VFS may leave this method null, hence the check.
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_base->xCurrentTimeInt64(g_base, out); }

// Static storage, because SQLite keeps the registered pointer instead of copying the structure.
sqlite3_vfs g_vfs;

}  // namespace

void FaultVfs::Register() {
    // The static initialiser runs the lambda once, however often Register() is called.
    static bool done = [] {
        g_base = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 2;
        g_vfs.szOsFile = sizeof(File);
        g_vfs.mxPathname = g_base->mxPathname;
        g_vfs.zName = kName;
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        g_vfs.xDlOpen = DlOpen;
        g_vfs.xDlError = DlError;
        g_vfs.xDlSym = DlSym;
        g_vfs.xDlClose = DlClose;
        g_vfs.xRandomness = Randomness;
        g_vfs.xSleep = Sleep;
        g_vfs.xCurrentTime = CurrentTime;
        g_vfs.xGetLastError = GetLastError;
        g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 keeps this VFS from becoming the default, so only connections that ask for it by
        // name can see faults.
        return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
    }();
    (void)done;
}

void FaultVfs::Arm(long n, bool persistent, Kind kind) {
    // Switched off first and set last, so a call arriving while the other fields change doesn't
    // meet a half-updated fault. An `n` of 0 just counts calls, which gives a session's length.
    g_failAt = 0;
    g_calls = 0;
    g_failures = 0;
    g_failedOp = "";
    g_persistent = persistent;
    g_kind = static_cast<int>(kind);
    g_failAt = n;
}

void FaultVfs::Disarm() {
    g_failAt = 0;
    // Read Calls() before this reset; the failure count and the failed operation's name are kept
    // until the next Arm().
    g_calls = 0;
}

long FaultVfs::Calls() { return g_calls.load(); }
long FaultVfs::Failures() { return g_failures.load(); }
const char* FaultVfs::FailedOperation() { return g_failedOp.load(); }
void FaultVfs::SkipSync(bool skip) { g_skipSync = skip; }

}  // namespace engine::testing
