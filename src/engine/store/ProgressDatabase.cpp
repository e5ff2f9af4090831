#include "engine/store/ProgressDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

#include "engine/store/StoreLog.h"

namespace engine {

namespace {

constexpr int kApplicationId = 0x52424b31; // "RBK1" in the file header: this file is ours.
constexpr std::string_view kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
    "crc INTEGER NOT NULL) WITHOUT ROWID";
constexpr int kMaxRows = 1'000'000;     // A save holds a few hundred keys; more is damage.

// Floats are stored as REAL. SQLite stores NaN as NULL and an integral REAL (so -0.0) as an
// integer, so the row check works on the value as it reads back.
float Normalized(float f) {
  if (std::isnan(f))
    return std::numeric_limits<float>::quiet_NaN();
  return f == 0.0f ? 0.0f : f;
}

// FNV-1a over key, type and value: catches bytes changed on disk behind SQLite's back, which
// quick_check cannot see inside a record.
std::uint32_t RowCheck(std::string_view key, const StoreValue& value) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint8_t byte) { h = (h ^ byte) * 16777619u; };
  for (char c : key)
    mix(static_cast<std::uint8_t>(c));
  mix(static_cast<std::uint8_t>(value.type));
  const std::uint32_t bits = value.type == StoreValue::Type::Int
                                 ? static_cast<std::uint32_t>(value.intValue)
                                 : __builtin_bit_cast(std::uint32_t, Normalized(value.floatValue));
  for (int shift = 0; shift < 32; shift += 8)
    mix(static_cast<std::uint8_t>(bits >> shift));
  return h;
}

std::string Describe(sqlite3* db, int code) {
  std::string text = sqlite3_errstr(code);
  if (db != nullptr) {
    const char* detail = sqlite3_errmsg(db);
    if (detail != nullptr && text != detail)
      text += std::string(" (") + detail + ")";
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
    if (code_ != SQLITE_OK)
      return code_;
    return sqlite3_step(stmt_);
  }

private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

enum class Fault { None, Damaged, Access };

struct Check {
  Fault fault = Fault::None;
  std::string message;
};

// Errors of access to a file (locks, permissions, I/O, space) say nothing about its contents;
// any other error from a file that exists means SQLite cannot make sense of what it holds.
bool IsAccessError(int code) {
  switch (code & 0xff) {
  case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_IOERR: case SQLITE_FULL: case SQLITE_NOMEM:
  case SQLITE_CANTOPEN: case SQLITE_READONLY: case SQLITE_PERM: case SQLITE_AUTH:
  case SQLITE_INTERRUPT: case SQLITE_NOLFS:
    return true;
  default:
    return false;
  }
}

Check FromCode(sqlite3* db, int code) {
  return {IsAccessError(code) ? Fault::Access : Fault::Damaged, Describe(db, code)};
}

Check Damaged(std::string message) { return {Fault::Damaged, std::move(message)}; }

// Opens a connection; *out is null on failure.
int OpenConnection(const std::filesystem::path& path, int flags, const std::string& vfs,
                   sqlite3** out, std::string& message) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX,
                                   vfs.empty() ? nullptr : vfs.c_str());
  if (code != SQLITE_OK) {
    message = Describe(db, code);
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
  if (rc != SQLITE_DONE)
    return FromCode(db, rc);
  if (rows != 1 || first != "ok") {
    // quick_check reports a page it could not read as a finding, with the read's error code:
    // an I/O failure is not damage.
    const auto at = first.find("error code=");
    if (at != std::string::npos && IsAccessError(std::atoi(first.c_str() + at + 11)))
      return {Fault::Access, "quick_check: " + first};
    return Damaged("quick_check: " + first);
  }
  return {};
}

Check LoadRows(sqlite3* db, ProgressDatabase::Values* out) {
  Statement s(db, "SELECT key, type, value, crc FROM prefs ORDER BY key");
  int rc;
  int rows = 0;
  while ((rc = s.Step()) == SQLITE_ROW) {
    sqlite3_stmt* st = s.Get();
    if (++rows > kMaxRows)
      return Damaged("more than " + std::to_string(kMaxRows) + " rows");
    const int keyBytes = sqlite3_column_bytes(st, 0);
    const unsigned char* keyText = sqlite3_column_text(st, 0);
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || keyText == nullptr || static_cast<std::size_t>(keyBytes) > ProgressDatabase::kMaxKeyBytes)
      return Damaged("row " + std::to_string(rows) + ": bad key");
    std::string key(reinterpret_cast<const char*>(keyText), static_cast<size_t>(keyBytes));
    const sqlite3_int64 type = sqlite3_column_int64(st, 1);
    const int valueType = sqlite3_column_type(st, 2);
    StoreValue value;
    if (type == 0 && valueType == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return Damaged("key \"" + key + "\": integer out of range");
      value = StoreValue::Int(static_cast<std::int32_t>(v));
    } else if (type == 1 && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
      value = StoreValue::Float(static_cast<float>(sqlite3_column_double(st, 2)));
    } else if (type == 1 && valueType == SQLITE_NULL) {
      value = StoreValue::Float(std::numeric_limits<float>::quiet_NaN());
    } else {
      return Damaged("key \"" + key + "\": bad type");
    }
    if (static_cast<std::uint32_t>(sqlite3_column_int64(st, 3)) != RowCheck(key, value))
      return Damaged("key \"" + key + "\": row check failed");
    if (out != nullptr)
      out->emplace_back(std::move(key), value);
  }
  if (rc != SQLITE_DONE)
    return FromCode(db, rc);
  return {};
}

enum class Mode { ReadOnly, ReadWrite };

// Checks a connection's file and, in ReadWrite mode, sets it up (WAL, synchronous=FULL, the
// table in a new file). Loads the rows into *out if given.
Check Prepare(sqlite3* db, Mode mode, int busyTimeoutMs, ProgressDatabase::Values* out) {
  sqlite3_busy_timeout(db, busyTimeoutMs);
  int applicationId = 0;
  if (Check c = ReadInt(db, "PRAGMA application_id", applicationId); c.fault != Fault::None)
    return c;
  if (applicationId != 0 && applicationId != kApplicationId)
    return Damaged("the file belongs to another program");
  if (Check c = QuickCheck(db); c.fault != Fault::None)
    return c;

  bool haveTable = false;
  {
    Statement s(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    const int rc = s.Step();
    if (rc == SQLITE_ROW) {
      const unsigned char* sql = sqlite3_column_text(s.Get(), 0);
      if (sql == nullptr || std::string_view(reinterpret_cast<const char*>(sql)) != kTableSql)
        return Damaged("unexpected table layout");
      haveTable = true;
    } else if (rc != SQLITE_DONE) {
      return FromCode(db, rc);
    }
  }
  if (!haveTable && applicationId == kApplicationId)
    return Damaged("the table of saved values is missing");

  if (mode == Mode::ReadWrite) {
    if (int rc = Exec(db, "PRAGMA journal_mode=WAL"); rc != SQLITE_OK)
      return FromCode(db, rc);
    if (int rc = Exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK)
      return FromCode(db, rc);
    if (!haveTable) {
      const std::string create = "BEGIN IMMEDIATE; " + std::string(kTableSql) +
                                 "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                                 "; COMMIT";
      if (int rc = Exec(db, create.c_str()); rc != SQLITE_OK) {
        Check c = FromCode(db, rc);
        if (!sqlite3_get_autocommit(db))
          Exec(db, "ROLLBACK");
        return c;
      }
    }
  } else if (!haveTable) {
    return {}; // An empty file: no values.
  }
  return LoadRows(db, out);
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

std::filesystem::path Sidecar(const std::filesystem::path& file, const char* suffix) {
  return file.string() + suffix;
}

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
    if (std::filesystem::exists(from, ec))
      std::filesystem::rename(from, Sidecar(target, suffix), ec);
  }
  return target;
}

// Copies the whole database `from` into `to` with the backup API, in one transaction of `to`.
int CopyDatabase(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr)
    return sqlite3_errcode(to);
  const int step = sqlite3_backup_step(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  return step == SQLITE_DONE ? finish : step;
}

int CopyFile(sqlite3* from, const std::filesystem::path& to, const std::string& vfs, std::string& message) {
  sqlite3* dst = nullptr;
  int rc = OpenConnection(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs, &dst, message);
  if (rc != SQLITE_OK)
    return rc;
  rc = CopyDatabase(from, dst);
  if (rc != SQLITE_OK)
    message = Describe(dst, rc);
  sqlite3_close(dst);
  return rc;
}

} // namespace

ProgressDatabase::ProgressDatabase(sqlite3* db, std::filesystem::path path, Options options)
    : db_(db), path_(std::move(path)), options_(std::move(options)) {}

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

ProgressDatabase::OpenResult ProgressDatabase::Open(const std::filesystem::path& directory,
                                                    const Options& options) {
  OpenResult result;
  const std::string unsaved = "; playing from memory, nothing will be saved this run";
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec || !std::filesystem::is_directory(directory, ec)) {
    store_log::Error("Saved progress: cannot create the data directory " + directory.string() +
                     ": " + (ec ? ec.message() : "not a directory") + unsaved);
    return result;
  }
  const std::filesystem::path file = directory / kFileName;
  const std::filesystem::path backupFile = directory / kBackupName;
  const bool existed = std::filesystem::exists(file, ec);

  auto openChecked = [&](Values& values, Check& check) -> sqlite3* {
    sqlite3* db = nullptr;
    std::string message;
    const int rc = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options.vfs, &db, message);
    if (rc != SQLITE_OK) {
      check = {IsAccessError(rc) ? Fault::Access : Fault::Damaged, message};
      return nullptr;
    }
    values.clear();
    check = Prepare(db, Mode::ReadWrite, options.busyTimeoutMs, &values);
    if (check.fault != Fault::None) {
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  };

  // Copies the backup to `file` (which is not there) if the backup passes its check, and opens
  // the copy. Null with `problem` set when that does not work out; the backup is never changed.
  auto restoreBackup = [&](std::string& problem, Check& check) -> sqlite3* {
    if (!std::filesystem::exists(backupFile, ec)) {
      problem = "there is none";
      return nullptr;
    }
    sqlite3* backup = nullptr;
    std::string message;
    if (OpenConnection(backupFile, SQLITE_OPEN_READWRITE, options.vfs, &backup, message) != SQLITE_OK) {
      problem = message;
    } else if (Check b = Prepare(backup, Mode::ReadOnly, options.busyTimeoutMs, nullptr); b.fault != Fault::None) {
      problem = "it is damaged too (" + b.message + ")";
    } else if (CopyFile(backup, file, options.vfs, message) != SQLITE_OK) {
      problem = "copying it failed (" + message + ")";
    }
    sqlite3_close(backup);
    sqlite3* db = problem.empty() ? openChecked(result.values, check) : nullptr;
    if (problem.empty() && db == nullptr)
      problem = "the restored file fails its check (" + check.message + ")";
    if (db == nullptr) {
      std::filesystem::remove(file, ec); // Only a copy of the backup can be here.
      for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::remove(Sidecar(file, suffix), ec);
    }
    return db;
  };

  Check check;
  sqlite3* db = nullptr;
  if (!existed && std::filesystem::exists(backupFile, ec)) {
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
  if (db == nullptr)
    db = openChecked(result.values, check);
  if (db != nullptr) {
    if (result.outcome != Outcome::RestoredFromBackup)
      result.outcome = existed ? Outcome::Opened : Outcome::Created;
  } else if (check.fault == Fault::Access) {
    store_log::Error("Saved progress: cannot open " + file.string() + ": " + check.message + unsaved);
    return result;
  } else {
    std::string error;
    result.movedAside = MoveAside(file, error);
    if (result.movedAside.empty()) {
      store_log::Error("Saved progress: " + file.string() + " is damaged (" + check.message +
                       ") and cannot be moved aside: " + error + unsaved);
      return result;
    }
    store_log::Error("Saved progress: " + file.string() + " is damaged (" + check.message +
                     "); moved it to " + result.movedAside.string());

    // The backup replaces it if the backup passes the same check, else a fresh file starts.
    std::string backupProblem;
    db = restoreBackup(backupProblem, check);
    if (db != nullptr) {
      result.outcome = Outcome::RestoredFromBackup;
      store_log::Warning("Saved progress: restored " + file.string() + " from the backup " +
                         backupFile.string());
    } else {
      db = openChecked(result.values, check);
      if (db == nullptr) {
        store_log::Error("Saved progress: cannot start a fresh " + file.string() + ": " +
                         check.message + unsaved);
        return result;
      }
      result.outcome = Outcome::StartedFresh;
      store_log::Warning("Saved progress: no usable backup (" + backupProblem +
                         "); started from a fresh store at " + file.string());
    }
  }

  result.database.reset(new ProgressDatabase(db, file, options));
  // Only a file that was there and passed its check is worth a backup: a new, fresh or restored
  // file holds nothing the backup lacks, and copying it could wipe a backup that still matters.
  if (options.takeBackup && result.outcome == Outcome::Opened) {
    std::string message;
    if (CopyFile(db, backupFile, options.vfs, message) != SQLITE_OK)
      store_log::Warning("Saved progress: could not write the backup " + backupFile.string() + ": " + message);
  }
  return result;
}

std::optional<ProgressDatabase::Values> ProgressDatabase::ReadFile(const std::filesystem::path& file,
                                                                   std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file.string() + " does not exist";
    return std::nullopt;
  }
  sqlite3* db = nullptr;
  std::string message;
  if (OpenConnection(file, SQLITE_OPEN_READWRITE, "", &db, message) != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + message;
    return std::nullopt;
  }
  Values values;
  Check check = Prepare(db, Mode::ReadOnly, 1000, &values);
  sqlite3_close(db);
  if (check.fault != Fault::None) {
    error = file.string() + (check.fault == Fault::Damaged ? " is damaged: " : ": ") + check.message;
    return std::nullopt;
  }
  return values;
}

bool ProgressDatabase::IsDamage(int code) {
  return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

ProgressDatabase::Status ProgressDatabase::Reconnect() {
  FinalizeStatements();
  sqlite3_close(db_);
  db_ = nullptr;
  std::string message;
  const int rc = OpenConnection(path_, SQLITE_OPEN_READWRITE, options_.vfs, &db_, message);
  if (rc != SQLITE_OK)
    return {rc, message};
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
    if (int code = Exec(db_, pragma); code != SQLITE_OK)
      return {code, Describe(db_, code)};
  }
  reconnect_ = false;
  return {};
}

ProgressDatabase::Status ProgressDatabase::Write(const StoreBatch& batch) {
  if (reconnect_ || db_ == nullptr) {
    if (Status s = Reconnect(); !s.Ok())
      return s;
  }
  auto fail = [this](int code) {
    Status s{code, Describe(db_, code)};
    if (!sqlite3_get_autocommit(db_))
      Exec(db_, "ROLLBACK");
    const int primary = code & 0xff;
    reconnect_ = primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_FULL;
    return s;
  };
  if (int rc = Exec(db_, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
    return fail(rc);
  if (batch.clearFirst) {
    if (int rc = Exec(db_, "DELETE FROM prefs"); rc != SQLITE_OK)
      return fail(rc);
  }
  if (!batch.changes.empty()) {
    for (auto [stmt, sql] : {std::pair{&upsert_, "INSERT INTO prefs(key, type, value, crc) VALUES(?1, ?2, ?3, ?4) "
                                                 "ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3, crc = ?4"},
                             std::pair{&erase_, "DELETE FROM prefs WHERE key = ?1"}}) {
      if (*stmt == nullptr) {
        if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr); rc != SQLITE_OK)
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
      if (rc != SQLITE_DONE)
        return fail(rc);
    }
  }
  if (int rc = Exec(db_, "COMMIT"); rc != SQLITE_OK)
    return fail(rc);
  return {};
}

} // namespace engine
