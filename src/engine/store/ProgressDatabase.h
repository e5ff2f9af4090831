#pragma once
// The SQLite file behind the saved progress: progress.db in the data directory, in WAL mode with
// synchronous=FULL, so a committed transaction survives a crash or a power cut.
//
// Only a file with this game's application id and table layout that passes its checks is a save
// (SQLite's quick_check, a checksum on every row, and a summary row holding the row count and the
// sum of the row checksums, updated in each commit's transaction). Anything else found in its
// place (an empty file, another program's database, a symbolic link: the save is never opened
// through a link) is renamed to progress.db.corrupt-<UTC time>, untouched, and the backup
// progress.backup.db replaces it if the backup passes the same check, else a fresh file starts.
// Where only some rows fail, the sound ones are kept and only the others come from the backup.
// A missing file with a sound backup beside it is restored from the backup too. Once an existing
// file has passed its check, it is copied to progress.backup.db with SQLite's backup API, unless
// it holds fewer values than the backup and the game has not saved to it since (the replaced
// backup is then kept as progress.backup.2.db).
//
// The data directory is used as the system names it (canonical: no "..", no links), since SQLite
// refuses a path that climbs above the root; one too long for SQLite is reported as such. A WAL,
// shared-memory or journal file that is a symbolic link is moved aside (the link, not what it
// points to) before the save is opened.
//
// Each commit first checks that the path still names the file it opened (device, inode, size),
// and a commit that finds the file gone, replaced, cut off or its tables dropped reports damage,
// so the store rebuilds the file from the values in memory.
//
// A ProgressDatabase is used from one thread at a time (the store's commit thread).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/StoreBatch.h"
#include "engine/store/StoreValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// How the saved-progress file is opened and written.
struct StoreOptions {
    std::string vfs;         ///< SQLite VFS to use; empty for the default (tests inject faults here).
    int busyTimeoutMs = 0;   ///< How long a commit waits for another process's lock (ms), 0..5000.
    bool takeBackup = true;  ///< Copy the checked file to progress.backup.db after opening.
    /// A store left without its file (a full disk at start, a file it cannot open) tries to open
    /// it again after this long (ms), then after twice as long each time, up to a minute; 0 tries
    /// at every frame's end (tests).
    int reopenDelayMs = 1000;
};

class ProgressDatabase {
public:
    static constexpr const char* kFileName = "progress.db";
    static constexpr const char* kBackupName = "progress.backup.db";
    static constexpr const char* kOlderBackupName = "progress.backup.2.db";  ///< The backup before it.
    static constexpr std::size_t kMaxKeyBytes = 1024;  ///< Longer keys are refused (and in a file, damage).

    using Values = std::vector<std::pair<std::string, StoreValue>>;  ///< Sorted by key.

    using Options = StoreOptions;

    enum class Outcome {
        Opened,              ///< The existing file passed its check.
        Created,             ///< There was no file; a new one was made.
        RestoredFromBackup,  ///< The file was damaged (moved aside) or missing; the backup replaced it.
        StartedFresh,        ///< The file was damaged and moved aside; no usable backup, a new file.
        Unavailable,         ///< No file can be used this run (directory or file not writable...).
    };

    struct OpenResult {
        std::unique_ptr<ProgressDatabase> database;  ///< Null when Unavailable.
        Outcome outcome = Outcome::Unavailable;
        Values values;                     ///< What the file holds.
        std::filesystem::path movedAside;  ///< Where a damaged file went, if one did.
        std::string problem;               ///< Unavailable: why nothing can be saved, and where.
        bool retryable = true;             ///< Unavailable: opening again later may work (a full disk, a lock...).
    };

    struct Status {
        int code = 0;  ///< SQLite result code; 0 = success.
        std::string message;
        bool damaged = false;  ///< The file was deleted, replaced, cut off or its tables changed.
        bool Ok() const { return code == 0; }
    };

    /// Opens, checks, repairs and backs up progress.db in `directory`, creating the directory.
    /// Logs what it did when it did anything but open a sound file.
    static OpenResult Open(const std::filesystem::path& directory, const Options& options = {});

    /// Reads a progress file without changing anything on disk (for the dump command). Fails with
    /// a message when the file is missing, not a database or fails its check.
    static std::optional<Values> ReadFile(const std::filesystem::path& file, std::string& error,
                                          const std::string& vfs = {});

    /// Copies the sound save `from` to `to` (a new file) with SQLite's backup API; false with
    /// `error` set if that fails. Reads `from` without changing it.
    static bool CopySave(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

    ~ProgressDatabase();
    ProgressDatabase(const ProgressDatabase&) = delete;
    ProgressDatabase& operator=(const ProgressDatabase&) = delete;

    /// True for the result codes of a file whose contents SQLite cannot make sense of.
    static bool IsDamage(int code);

    /// Applies `batch` in one transaction. On failure nothing of it is in the file.
    Status Write(const StoreBatch& batch);

    const std::filesystem::path& Path() const { return path_; }

private:
    ProgressDatabase(sqlite3* db, std::filesystem::path path, Options options);
    Status Reconnect();
    void FinalizeStatements();
    /// Notes the device, inode and size of the file after a commit.
    void RememberFile();
    /// Empty while the path still names the file this connection writes; else what happened.
    std::string FileChanged() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;  ///< Prepared once, reused by every commit.
    sqlite3_stmt* erase_ = nullptr;
    std::filesystem::path path_;
    Options options_;
    bool fileKnown_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::uint64_t size_ = 0;
    bool reconnect_ = false;  ///< The last write failed in a way that may have spoilt the connection.
};

}  // namespace engine
