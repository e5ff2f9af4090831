#include "engine/store/ProgressDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <algorithm>
#include <limits>
#include <map>
#include <string_view>

#include <sys/stat.h>

#include "engine/store/StoreLog.h"

namespace engine {

namespace {

constexpr int kApplicationId = 0x52424b31;  // "RBK1" in the file header: this file is ours.
constexpr std::string_view kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
    "crc INTEGER NOT NULL) WITHOUT ROWID";
constexpr std::string_view kSummarySql =
    "CREATE TABLE summary(id INTEGER PRIMARY KEY CHECK(id = 1), rows INTEGER NOT NULL, "
    "sum INTEGER NOT NULL, commits INTEGER NOT NULL)";
// Run in each commit's transaction: the row count and the sum of the row checks of the whole
// table, so rows deleted or added behind the game's back are noticed.
constexpr const char* kUpdateSummarySql = "UPDATE summary SET rows = (SELECT count(*) FROM prefs), "
                                          "sum = (SELECT coalesce(sum(crc), 0) FROM prefs), commits = commits + 1";
constexpr int kMaxRows = 1'000'000;  // A save holds a few hundred keys; more is damage.

// Floats are stored as REAL. SQLite stores NaN as NULL and an integral REAL (so -0.0) as an
// integer, so the row check works on the value as it reads back.
float Normalized(float f) {
    if (std::isnan(f)) return std::numeric_limits<float>::quiet_NaN();
    return f == 0.0f ? 0.0f : f;
}

// FNV-1a over key, type and value: catches bytes changed on disk behind SQLite's back, which
// quick_check cannot see inside a record.
std::uint32_t RowCheck(std::string_view key, const StoreValue& value) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint8_t byte) { h = (h ^ byte) * 16777619u; };
    for (char c : key) mix(static_cast<std::uint8_t>(c));
    mix(static_cast<std::uint8_t>(value.type));
    const std::uint32_t bits = value.type == StoreValue::Type::Int
                                   ? static_cast<std::uint32_t>(value.intValue)
                                   : __builtin_bit_cast(std::uint32_t, Normalized(value.floatValue));
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(bits >> shift));
    return h;
}

std::string Describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db != nullptr) {
        const char* detail = sqlite3_errmsg(db);
        if (detail != nullptr && text != detail) text += std::string(" (") + detail + ")";
    }
    return text;
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        code_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int Code() const { return code_; }
    sqlite3_stmt* Get() const { return stmt_; }
    /// SQLITE_ROW, SQLITE_DONE or an error.
    int Step() {
        if (code_ != SQLITE_OK) return code_;
        return sqlite3_step(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

enum class Fault {
    None,
    Damaged,  ///< Not a sound save of this game: nothing in it can be trusted as a whole.
    Rows,     ///< A sound file whose table fails its whole-table check or has rows that fail theirs.
    Access,   ///< The file cannot be read or written; says nothing about what it holds.
};

struct Check {
    Fault fault = Fault::None;
    std::string message;
    ProgressDatabase::Values salvaged;  ///< Fault::Rows: the rows that pass their own check.
    std::vector<std::string> badKeys;   ///< Fault::Rows: keys of rows that fail theirs (if readable).
};

// Errors of access to a file (locks, permissions, I/O, space) say nothing about its contents;
// any other error from a file that exists means SQLite cannot make sense of what it holds.
bool IsAccessError(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS: return true;
        default: return false;
    }
}

Check FromCode(sqlite3* db, int code) {
    return {IsAccessError(code) ? Fault::Access : Fault::Damaged, Describe(db, code), {}, {}};
}

Check Damaged(std::string message) { return {Fault::Damaged, std::move(message), {}, {}}; }

// Opens a connection; *out is null on failure.
int OpenConnection(const std::filesystem::path& path, int flags, const std::string& vfs, sqlite3** out,
                   std::string& message) {
    sqlite3* db = nullptr;
    // Never through a symbolic link: a link put where the save should be is moved aside, and
    // the file it points to is left alone.
    const int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                     vfs.empty() ? nullptr : vfs.c_str());
    if (code != SQLITE_OK) {
        message = Describe(db, code);
        // "unable to open database file" says nothing of why: the system's error does.
        if (const int err = db != nullptr ? sqlite3_system_errno(db) : 0; err != 0)
            message += std::string(" (") + std::strerror(err) + ")";
        sqlite3_close(db);
        *out = nullptr;
        return code;
    }
    sqlite3_extended_result_codes(db, 1);
    *out = db;
    return SQLITE_OK;
}

Check ReadInt(sqlite3* db, const char* sql, int& value) {
    Statement s(db, sql);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) {
        value = sqlite3_column_int(s.Get(), 0);
        return {};
    }
    return FromCode(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
}

Check QuickCheck(sqlite3* db) {
    Statement s(db, "PRAGMA quick_check");
    std::string first;
    int rows = 0;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        if (rows++ == 0) {
            const unsigned char* text = sqlite3_column_text(s.Get(), 0);
            first = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
    }
    if (rc != SQLITE_DONE) return FromCode(db, rc);
    if (rows != 1 || first != "ok") {
        // quick_check reports a page it could not read as a finding, with the read's error code:
        // an I/O failure is not damage.
        const auto at = first.find("error code=");
        if (at != std::string::npos && IsAccessError(std::atoi(first.c_str() + at + 11)))
            return {Fault::Access, "quick_check: " + first, {}, {}};
        return Damaged("quick_check: " + first);
    }
    return {};
}

// Reads every row, checking each against its own check and the whole table against the summary
// row. Rows that fail are left out (their keys noted where the key itself reads back), so a file
// with a few bad rows still gives up the sound ones.
Check LoadRows(sqlite3* db, ProgressDatabase::Values* out, bool withSummary = true) {
    ProgressDatabase::Values values;
    std::vector<std::string> badKeys;
    int badRows = 0;
    sqlite3_int64 rows = 0;
    sqlite3_int64 crcSum = 0;
    Statement s(db, "SELECT key, type, value, crc FROM prefs ORDER BY key");
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        sqlite3_stmt* st = s.Get();
        if (++rows > kMaxRows) return Damaged("more than " + std::to_string(kMaxRows) + " rows");
        crcSum += sqlite3_column_int64(st, 3);
        const int keyBytes = sqlite3_column_bytes(st, 0);
        const unsigned char* keyText = sqlite3_column_text(st, 0);
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || keyText == nullptr ||
            static_cast<std::size_t>(keyBytes) > ProgressDatabase::kMaxKeyBytes) {
            ++badRows;
            continue;
        }
        std::string key(reinterpret_cast<const char*>(keyText), static_cast<size_t>(keyBytes));
        const sqlite3_int64 type = sqlite3_column_int64(st, 1);
        const int valueType = sqlite3_column_type(st, 2);
        std::optional<StoreValue> value;
        if (type == 0 && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                value = StoreValue::Int(static_cast<std::int32_t>(v));
        } else if (type == 1 && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            value = StoreValue::Float(static_cast<float>(sqlite3_column_double(st, 2)));
        } else if (type == 1 && valueType == SQLITE_NULL) {
            value = StoreValue::Float(std::numeric_limits<float>::quiet_NaN());
        }
        if (!value || static_cast<std::uint32_t>(sqlite3_column_int64(st, 3)) != RowCheck(key, *value)) {
            ++badRows;
            badKeys.push_back(std::move(key));
            continue;
        }
        values.emplace_back(std::move(key), *value);
    }
    if (rc != SQLITE_DONE) return FromCode(db, rc);

    std::string problem;
    if (badRows > 0) problem = std::to_string(badRows) + " rows fail their check";
    if (withSummary) {
        Statement sum(db, "SELECT rows, sum FROM summary WHERE id = 1");
        const int src = sum.Step();
        if (src == SQLITE_ROW) {
            if (sqlite3_column_int64(sum.Get(), 0) != rows || sqlite3_column_int64(sum.Get(), 1) != crcSum)
                problem += std::string(problem.empty() ? "" : "; ") + "the table holds " + std::to_string(rows) +
                           " rows where the save recorded " + std::to_string(sqlite3_column_int64(sum.Get(), 0));
        } else if (src == SQLITE_DONE) {
            problem += std::string(problem.empty() ? "" : "; ") + "the table's summary row is missing";
        } else {
            return FromCode(db, src);
        }
    }
    if (!problem.empty())
        return {Fault::Rows, "whole-table check failed: " + problem, std::move(values), std::move(badKeys)};
    if (out != nullptr) *out = std::move(values);
    return {};
}

// Whether the file's table `name` has exactly the layout `sql`: 1 yes, 0 no such table, -1 another
// layout; an SQLite error code (> 1) if the schema cannot be read.
int TableLayout(sqlite3* db, const char* name, std::string_view sql) {
    Statement s(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    if (s.Code() != SQLITE_OK) return s.Code();
    sqlite3_bind_text(s.Get(), 1, name, -1, SQLITE_STATIC);
    const int rc = s.Step();
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) return rc;
    const unsigned char* text = sqlite3_column_text(s.Get(), 0);
    return text != nullptr && std::string_view(reinterpret_cast<const char*>(text)) == sql ? 1 : -1;
}

enum class Mode {
    ReadOnly,   ///< Check an existing file, change nothing.
    ReadWrite,  ///< Check an existing file, then switch it to WAL for the game's commits.
    Create,     ///< A file this call just created: lay it out.
};

// Checks a connection's file and, in ReadWrite mode, sets it up (WAL, synchronous=FULL). Only a
// file with this game's application id, its two tables and rows that pass the checks is a save;
// a new file gets its layout in Create mode. Loads the rows into *out if given.
Check Prepare(sqlite3* db, Mode mode, int busyTimeoutMs, ProgressDatabase::Values* out) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (mode != Mode::ReadOnly && sqlite3_db_readonly(db, "main") == 1)
        return {Fault::Access, "the file is read-only, so nothing can be saved to it", {}, {}};
    if (mode == Mode::Create) {
        // A rollback journal while the file is laid out: it is renamed into place afterwards.
        if (int rc = Exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) return FromCode(db, rc);
        const std::string create =
            "BEGIN IMMEDIATE; " + std::string(kTableSql) + "; " + std::string(kSummarySql) +
            "; INSERT INTO summary VALUES(1, 0, 0, 0); PRAGMA application_id=" + std::to_string(kApplicationId) +
            "; COMMIT";
        if (int rc = Exec(db, create.c_str()); rc != SQLITE_OK) {
            Check c = FromCode(db, rc);
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            return c;
        }
        if (out != nullptr) out->clear();
        return {};
    }

    int applicationId = 0;
    if (Check c = ReadInt(db, "PRAGMA application_id", applicationId); c.fault != Fault::None) return c;
    if (applicationId != kApplicationId)
        return Damaged(applicationId == 0 ? "not a save of this game (an empty or unmarked file)"
                                          : "the file belongs to another program (application id " +
                                                std::to_string(applicationId) + ")");
    if (Check c = QuickCheck(db); c.fault != Fault::None) return c;
    // A save of an earlier version of the game has no summary row yet: every row must pass its own
    // check, and the summary is added when the game opens it.
    bool earlierVersion = false;
    for (auto [name, sql] : {std::pair{"prefs", kTableSql}, std::pair{"summary", kSummarySql}}) {
        const int layout = TableLayout(db, name, sql);
        if (layout == 0 && std::string_view(name) == "summary") {
            earlierVersion = true;
            continue;
        }
        if (layout == 0) return Damaged(std::string("the table \"") + name + "\" is missing");
        if (layout == -1) return Damaged(std::string("unexpected layout of the table \"") + name + "\"");
        if (layout != 1) return FromCode(db, layout);
    }
    if (mode == Mode::ReadWrite) {
        if (int rc = Exec(db, "PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return FromCode(db, rc);
        if (int rc = Exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) return FromCode(db, rc);
    }
    Check loaded = LoadRows(db, out, !earlierVersion);
    if (loaded.fault != Fault::None || !earlierVersion || mode != Mode::ReadWrite) return loaded;
    const std::string add = "BEGIN IMMEDIATE; " + std::string(kSummarySql) +
                            "; INSERT INTO summary VALUES(1, 0, 0, 0); " + kUpdateSummarySql + "; COMMIT";
    if (int rc = Exec(db, add.c_str()); rc != SQLITE_OK) {
        Check c = FromCode(db, rc);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return c;
    }
    return loaded;
}

// The summary row's commit count and row count of a sound save, or nullopt.
struct Summary {
    sqlite3_int64 commits = 0;  ///< Commits the game made to the file
    sqlite3_int64 rows = 0;     ///< Values it holds
    sqlite3_int64 sum = 0;      ///< Sum of the rows' checksums
    bool operator==(const Summary&) const = default;
};
std::optional<Summary> ReadSummary(sqlite3* db) {
    Statement s(db, "SELECT commits, rows, sum FROM summary WHERE id = 1");
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return Summary{sqlite3_column_int64(s.Get(), 0), sqlite3_column_int64(s.Get(), 1),
                   sqlite3_column_int64(s.Get(), 2)};
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path Sidecar(const std::filesystem::path& file, const char* suffix) { return file.string() + suffix; }

// Renames a damaged file (and its WAL and shared-memory files, which belong to it) to
// progress.db.corrupt-<UTC time>. Returns the new path, or empty if the rename failed.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::exists(Sidecar(target, "-wal"), ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const auto from = Sidecar(file, suffix);
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, Sidecar(target, suffix), ec);
    }
    return target;
}

// Copies the whole database `from` into `to` with the backup API, in one transaction of `to`.
int CopyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) return sqlite3_errcode(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return step == SQLITE_DONE ? finish : step;
}

int CopyFile(sqlite3* from, const std::filesystem::path& to, const std::string& vfs, std::string& message) {
    sqlite3* dst = nullptr;
    int rc = OpenConnection(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs, &dst, message);
    if (rc != SQLITE_OK) return rc;
    rc = CopyDatabase(from, dst);
    if (rc != SQLITE_OK) message = Describe(dst, rc);
    sqlite3_close(dst);
    return rc;
}

}  // namespace

ProgressDatabase::ProgressDatabase(sqlite3* db, std::filesystem::path path, Options options)
    : db_(db), path_(std::move(path)), options_(std::move(options)) {
    RememberFile();
}

void ProgressDatabase::RememberFile() {
    struct stat st {};
    fileKnown_ = ::lstat(path_.c_str(), &st) == 0;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = static_cast<std::uint64_t>(st.st_size);
}

std::string ProgressDatabase::FileChanged() const {
    if (!fileKnown_) return {};
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) return "the file was deleted while the game ran";
    if (st.st_dev != device_ || st.st_ino != inode_) return "the file was replaced by another while the game ran";
    if (static_cast<std::uint64_t>(st.st_size) < size_) return "the file was truncated while the game ran";
    return {};
}

ProgressDatabase::~ProgressDatabase() {
    FinalizeStatements();
    sqlite3_close(db_);
}

void ProgressDatabase::FinalizeStatements() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = nullptr;
    erase_ = nullptr;
}

ProgressDatabase::OpenResult ProgressDatabase::Open(const std::filesystem::path& directory, const Options& options) {
    OpenResult result;
    // Most failures may pass (a full disk, a lock, a file in the way): the store tries again.
    const std::string unsaved = "; playing from memory, trying again later";
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec || !std::filesystem::is_directory(directory, ec)) {
        result.problem =
            "cannot create the data directory " + directory.string() + ": " + (ec ? ec.message() : "not a directory");
        store_log::Error("Saved progress: " + result.problem + unsaved);
        return result;
    }
    // SQLite refuses a path that climbs above the root with ".." ("/../x" is "/x" to the system),
    // and resolves links itself: give it the directory as the system names it.
    std::filesystem::path dir = std::filesystem::canonical(directory, ec);
    if (ec) dir = directory;
    const std::filesystem::path file = dir / kFileName;
    const std::filesystem::path backupFile = dir / kBackupName;
    // SQLite opens paths of at most mxPathname bytes; the longest of the save's files is the
    // older backup's journal. No retry helps here.
    if (const sqlite3_vfs* vfs = sqlite3_vfs_find(options.vfs.empty() ? nullptr : options.vfs.c_str());
        vfs != nullptr) {
        const std::size_t longest = (dir / kOlderBackupName).string().size() + std::strlen("-journal");
        if (longest >= static_cast<std::size_t>(vfs->mxPathname)) {
            result.problem = "the data directory " + dir.string() + " is too long a path for SQLite (" +
                             std::to_string(dir.string().size()) + " bytes; the save's files there would need " +
                             std::to_string(longest) + ", SQLite opens at most " + std::to_string(vfs->mxPathname - 1) +
                             "): choose a shorter --data-dir";
            result.retryable = false;
            store_log::Error("Saved progress: " + result.problem +
                             "; playing from memory, nothing will be saved this run");
            return result;
        }
    }
    // The WAL, shared-memory and journal files belong to the save: one that is a symbolic link
    // would have SQLite write through it (or refuse to open). Each is moved aside, link and all,
    // leaving what it points to alone.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = Sidecar(file, suffix);
        if (!std::filesystem::is_symlink(side, ec)) continue;
        const std::filesystem::path target = std::filesystem::read_symlink(side, ec);
        const std::filesystem::path aside = Sidecar(side, (".link-" + UtcStamp()).c_str());
        std::filesystem::rename(side, aside, ec);
        if (ec) {
            result.problem = side.string() + " is a symbolic link (to " + target.string() +
                             "), not a file of the save, and cannot be moved aside: " + ec.message();
            store_log::Error("Saved progress: " + result.problem + unsaved);
            return result;
        }
        store_log::Error("Saved progress: " + side.string() + " is a symbolic link (to " + target.string() +
                         "), not a file of the save; moved the link to " + aside.string());
    }
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));

    // A new save is laid out under a temporary name and renamed into place, so a crash while it
    // is made never leaves a half-made progress.db behind; it is then opened like any save.
    std::function<sqlite3*(Mode, Values&, Check&)> open;
    auto create = [&](Values& values, Check& check) -> sqlite3* {
        const std::filesystem::path temp = Sidecar(file, ".new");
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(Sidecar(temp, suffix), ec);
        sqlite3* db = nullptr;
        std::string message;
        const int rc = OpenConnection(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options.vfs, &db, message);
        if (rc != SQLITE_OK) {
            check = {Fault::Access, message, {}, {}};
            return nullptr;
        }
        check = Prepare(db, Mode::Create, options.busyTimeoutMs, nullptr);
        sqlite3_close(db);
        if (check.fault == Fault::None) {
            std::filesystem::rename(temp, file, ec);
            if (ec) check = {Fault::Access, "cannot rename " + temp.string() + ": " + ec.message(), {}, {}};
        }
        if (check.fault != Fault::None) {
            check.fault = Fault::Access;
            std::filesystem::remove(temp, ec);
            return nullptr;
        }
        return open(Mode::ReadWrite, values, check);
    };
    open = [&](Mode mode, Values& values, Check& check) -> sqlite3* {
        if (mode == Mode::Create) return create(values, check);
        sqlite3* db = nullptr;
        std::string message;
        const int flags = SQLITE_OPEN_READWRITE;
        const int rc = OpenConnection(file, flags, options.vfs, &db, message);
        if (rc != SQLITE_OK) {
            check = {Fault::Damaged, message, {}, {}};
            // An existing file SQLite refuses to open for writing may just be unwritable.
            if ((rc & 0xff) != SQLITE_NOTADB && (rc & 0xff) != SQLITE_CORRUPT && IsAccessError(rc) &&
                !std::filesystem::is_symlink(file, ec))
                check.fault = Fault::Access;
            return nullptr;
        }
        values.clear();
        check = Prepare(db, mode, options.busyTimeoutMs, &values);
        if (check.fault != Fault::None) {
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    };

    // Copies the backup to `file` (which is not there) if the backup passes its check, and opens
    // the copy. Null with `problem` set when that does not work out; the backup is never changed.
    auto restoreBackup = [&](std::string& problem, Check& check) -> sqlite3* {
        if (!std::filesystem::exists(std::filesystem::symlink_status(backupFile, ec))) {
            problem = "there is none";
            return nullptr;
        }
        sqlite3* backup = nullptr;
        std::string message;
        if (OpenConnection(backupFile, SQLITE_OPEN_READONLY, options.vfs, &backup, message) != SQLITE_OK) {
            problem = message;
        } else if (Check b = Prepare(backup, Mode::ReadOnly, options.busyTimeoutMs, nullptr); b.fault != Fault::None) {
            problem = "it is damaged too (" + b.message + ")";
        } else if (CopyFile(backup, file, options.vfs, message) != SQLITE_OK) {
            problem = "copying it failed (" + message + ")";
        }
        sqlite3_close(backup);
        sqlite3* db = problem.empty() ? open(Mode::ReadWrite, result.values, check) : nullptr;
        if (problem.empty() && db == nullptr) problem = "the restored file fails its check (" + check.message + ")";
        if (db == nullptr && problem != "there is none") {
            std::filesystem::remove(file, ec);  // Only a copy of the backup can be here.
            for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(Sidecar(file, suffix), ec);
        }
        return db;
    };

    Check check;
    sqlite3* db = nullptr;
    if (!existed) {
        if (std::filesystem::exists(std::filesystem::symlink_status(backupFile, ec))) {
            // The file is gone but its backup is here: bring the save back rather than start over.
            std::string problem;
            db = restoreBackup(problem, check);
            if (db != nullptr) {
                result.outcome = Outcome::RestoredFromBackup;
                store_log::Warning("Saved progress: " + file.string() + " is missing; restored it from the backup " +
                                   backupFile.string());
            } else {
                store_log::Warning("Saved progress: " + file.string() + " is missing and the backup " +
                                   backupFile.string() + " cannot replace it (" + problem + "); starting a new one");
            }
        }
        if (db == nullptr) {
            db = open(Mode::Create, result.values, check);
            if (db == nullptr) {
                result.problem = "cannot open " + file.string() + " (a new save cannot be made): " + check.message;
                store_log::Error("Saved progress: " + result.problem + unsaved);
                return result;
            }
            result.outcome = Outcome::Created;
        }
    } else {
        if (std::filesystem::is_symlink(file, ec))
            check = Damaged("it is a symbolic link, not a file of its own");
        else
            db = open(Mode::ReadWrite, result.values, check);
        if (db != nullptr) {
            result.outcome = Outcome::Opened;
        } else if (check.fault == Fault::Access) {
            result.problem = "cannot open " + file.string() + ": " + check.message;
            store_log::Error("Saved progress: " + result.problem + unsaved);
            return result;
        } else {
            std::string error;
            result.movedAside = MoveAside(file, error);
            if (result.movedAside.empty()) {
                result.problem =
                    file.string() + " is damaged (" + check.message + ") and cannot be moved aside: " + error;
                store_log::Error("Saved progress: " + result.problem + unsaved);
                return result;
            }
            store_log::Error("Saved progress: " + file.string() + " is damaged (" + check.message + "); moved it to " +
                             result.movedAside.string());

            // The backup replaces it if the backup passes the same check, else a fresh file starts.
            const Values salvaged = std::move(check.salvaged);
            const std::vector<std::string> badKeys = std::move(check.badKeys);
            const bool someRowsSound = check.fault == Fault::Rows;
            std::string backupProblem;
            db = restoreBackup(backupProblem, check);
            if (db != nullptr) {
                result.outcome = Outcome::RestoredFromBackup;
                store_log::Warning("Saved progress: restored " + file.string() + " from the backup " +
                                   backupFile.string());
            } else {
                db = open(Mode::Create, result.values, check);
                if (db == nullptr) {
                    result.problem = "cannot start a fresh " + file.string() + ": " + check.message;
                    store_log::Error("Saved progress: " + result.problem + unsaved);
                    return result;
                }
                result.outcome = Outcome::StartedFresh;
                store_log::Warning("Saved progress: no usable backup (" + backupProblem +
                                   "); started from a fresh store at " + file.string());
            }
            if (someRowsSound) {
                // Keep every row that passed its own check; the backup fills in only the others.
                std::map<std::string, StoreValue, std::less<>> merged(result.values.begin(), result.values.end());
                std::string fromBackup;
                int taken = 0;
                for (const auto& [key, value] : merged) {
                    const bool sound =
                        std::binary_search(salvaged.begin(), salvaged.end(), std::pair{key, value},
                                           [](const auto& x, const auto& y) { return x.first < y.first; });
                    if (!sound && taken++ < 20) fromBackup += (fromBackup.empty() ? "\"" : ", \"") + key + "\"";
                }
                StoreBatch batch;
                for (const auto& [key, value] : salvaged) {
                    merged[key] = value;
                    batch.Set(key, value);
                }
                for (const auto& key : badKeys)
                    if (merged.find(key) == merged.end() && taken++ < 20)
                        fromBackup += (fromBackup.empty() ? "\"" : ", \"") + key + "\" (lost: not in the backup)";
                result.values.assign(merged.begin(), merged.end());
                result.database.reset(new ProgressDatabase(db, file, options));
                db = nullptr;
                if (Status w = result.database->Write(batch); !w.Ok())
                    store_log::Error("Saved progress: could not write the sound rows back to " + file.string() + ": " +
                                     w.message);
                store_log::Warning("Saved progress: kept the " + std::to_string(salvaged.size()) +
                                   " values that pass their check; taken from the backup or lost: " +
                                   (fromBackup.empty() ? std::string("none") : fromBackup) +
                                   (taken > 20 ? " and " + std::to_string(taken - 20) + " more" : ""));
            }
        }
    }

    if (db != nullptr) result.database.reset(new ProgressDatabase(db, file, options));
    // Only a file that was there and passed its check is worth a backup: a new, fresh or restored
    // file holds nothing the backup lacks, and copying it could wipe a backup that still matters.
    // Nor does a file holding fewer values than the backup replace it unless the game has saved
    // to it since the backup was taken; then the backup it replaces stays as a second generation.
    if (options.takeBackup && result.outcome == Outcome::Opened) {
        sqlite3* live = result.database->db_;
        bool replace = true;
        sqlite3* backup = nullptr;
        std::string message;
        if (std::filesystem::exists(std::filesystem::symlink_status(backupFile, ec)) &&
            OpenConnection(backupFile, SQLITE_OPEN_READONLY, options.vfs, &backup, message) == SQLITE_OK &&
            Prepare(backup, Mode::ReadOnly, options.busyTimeoutMs, nullptr).fault == Fault::None) {
            const auto was = ReadSummary(backup);
            const auto now = ReadSummary(live);
            if (was && now && *was == *now) {
                // The backup already holds what the file holds (nothing was saved since it was
                // taken): copying it again would only cost the writes and syncs of a copy.
                replace = false;
            } else if (was && now && now->rows < was->rows) {
                if (now->commits <= was->commits) {
                    replace = false;
                    store_log::Warning("Saved progress: " + file.string() + " holds fewer values (" +
                                       std::to_string(now->rows) + ") than the backup (" + std::to_string(was->rows) +
                                       ") and was not saved by the game since; the backup " + backupFile.string() +
                                       " stays as it is");
                } else if (CopyFile(backup, dir / kOlderBackupName, options.vfs, message) != SQLITE_OK) {
                    replace = false;
                    store_log::Warning("Saved progress: could not keep the older backup in " +
                                       (dir / kOlderBackupName).string() + ": " + message +
                                       "; the backup stays as it is");
                }
            }
        }
        sqlite3_close(backup);
        if (replace && CopyFile(live, backupFile, options.vfs, message) != SQLITE_OK)
            store_log::Warning("Saved progress: could not write the backup " + backupFile.string() + ": " + message);
    }
    return result;
}

bool ProgressDatabase::CopySave(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::string& error) {
    sqlite3* src = nullptr;
    if (OpenConnection(from, SQLITE_OPEN_READONLY, "", &src, error) != SQLITE_OK) return false;
    const bool ok = CopyFile(src, to, "", error) == SQLITE_OK;
    sqlite3_close(src);
    return ok;
}

std::optional<ProgressDatabase::Values> ProgressDatabase::ReadFile(const std::filesystem::path& file,
                                                                   std::string& error, const std::string& vfs) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = file.string() + " does not exist";
        return std::nullopt;
    }
    // Read-only: a read-only connection never checkpoints a left-over WAL into the file nor
    // removes it. Where even that cannot open (read-only media holding a WAL but no shared-memory
    // file), the file is read as immutable, as it lies.
    Values values;
    Check check;
    std::string message;
    for (bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        std::string uri = "file:";
        for (unsigned char c : file.string()) {
            if (c == '%' || c == '?' || c == '#' || c < 0x20) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                uri += hex;
            } else {
                uri += static_cast<char>(c);
            }
        }
        uri += immutable ? "?immutable=1" : "?mode=ro";
        if (OpenConnection(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs, &db, message) != SQLITE_OK) {
            check = {Fault::Access, message, {}, {}};
            continue;
        }
        values.clear();
        check = Prepare(db, Mode::ReadOnly, 1000, &values);
        sqlite3_close(db);
        if (check.fault != Fault::Access) break;
    }
    if (check.fault != Fault::None) {
        error = check.fault == Fault::Access ? "cannot read " + file.string() + ": " + check.message
                                             : file.string() + " is damaged: " + check.message;
        return std::nullopt;
    }
    return values;
}

bool ProgressDatabase::IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

ProgressDatabase::Status ProgressDatabase::Reconnect() {
    FinalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
    std::string message;
    const int rc = OpenConnection(path_, SQLITE_OPEN_READWRITE, options_.vfs, &db_, message);
    if (rc != SQLITE_OK) return {rc, message};
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        if (int code = Exec(db_, pragma); code != SQLITE_OK) return {code, Describe(db_, code)};
    }
    reconnect_ = false;
    return {};
}

ProgressDatabase::Status ProgressDatabase::Write(const StoreBatch& batch) {
    // What this connection writes to must still be the file at the save's path, whole: a commit
    // into a deleted, replaced or cut-off file would report success and save nothing.
    if (std::string changed = FileChanged(); !changed.empty())
        return {SQLITE_IOERR, path_.string() + ": " + changed, true};
    if (reconnect_ || db_ == nullptr) {
        if (Status s = Reconnect(); !s.Ok()) return s;
    }
    auto fail = [this](int code) {
        Status s{code, Describe(db_, code), false};
        // A table dropped behind the game's back fails every statement with a plain error: that is
        // damage of the file, to be repaired, not a commit to retry for ever.
        if ((code & 0xff) == SQLITE_ERROR &&
            (TableLayout(db_, "prefs", kTableSql) != 1 || TableLayout(db_, "summary", kSummarySql) != 1)) {
            s.damaged = true;
            s.message += "; the file's tables are missing or changed";
        }
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        const int primary = code & 0xff;
        reconnect_ = primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_FULL;
        return s;
    };
    if (int rc = Exec(db_, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return fail(rc);
    if (batch.clearFirst) {
        if (int rc = Exec(db_, "DELETE FROM prefs"); rc != SQLITE_OK) return fail(rc);
    }
    if (!batch.changes.empty()) {
        for (auto [stmt, sql] : {std::pair{&upsert_, "INSERT INTO prefs(key, type, value, crc) VALUES(?1, ?2, ?3, ?4) "
                                                     "ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3, crc = ?4"},
                                 std::pair{&erase_, "DELETE FROM prefs WHERE key = ?1"}}) {
            if (*stmt == nullptr) {
                if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
                    rc != SQLITE_OK)
                    return fail(rc);
            }
        }
        for (const auto& [key, value] : batch.changes) {
            sqlite3_stmt* st = value ? upsert_ : erase_;
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value) {
                sqlite3_bind_int(st, 2, static_cast<int>(value->type));
                if (value->type == StoreValue::Type::Int)
                    sqlite3_bind_int(st, 3, value->intValue);
                else
                    sqlite3_bind_double(st, 3, Normalized(value->floatValue));
                sqlite3_bind_int64(st, 4, RowCheck(key, *value));
            }
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) return fail(rc);
        }
    }
    if (int rc = Exec(db_, kUpdateSummarySql); rc != SQLITE_OK) return fail(rc);
    if (sqlite3_changes(db_) != 1) {
        Status s = fail(SQLITE_CORRUPT);
        s.damaged = true;
        s.message = "the summary row of the saved values is missing";
        return s;
    }
    if (int rc = Exec(db_, "COMMIT"); rc != SQLITE_OK) return fail(rc);
    RememberFile();
    return {};
}

}  // namespace engine
