/*
 * Keeps leaderboards and achievements locally, with a simulated sign-in. Maps in memory are the
 * working copy: Open fills them from a SQLite file, and each accepted change is written through as
 * a whole row. With no file open everything still works, but only in memory. Connect sets the
 * sign-in state, without which scores and progress are dropped. A file that fails its checks is
 * renamed and a fresh one started, so Open should come before the first report, as it clears the
 * maps.
 */
#include "engine/platform/GameServices.h"

#include "engine/core/Debug.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <system_error>

namespace engine {
namespace {

constexpr int kApplicationId = 0x52424753;  // "RBGS": a game-services file of ours
constexpr std::size_t kMaxName = 64;        // leaderboard and achievement names
constexpr int kMaxRows = 100000;            // a file holds a hundred rows; more is damage

// UTC in both uses. MoveAside passes its own format, without colons, to get a stamp fit for a file
// name.
std::string UtcNow(const char* format = "%Y-%m-%dT%H:%M:%SZ") {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

struct State {
    // Null means memory only: the write functions then return at once.
    sqlite3* db = nullptr;
    std::filesystem::path path;
    std::filesystem::path movedAside;
    std::map<std::string, GameServices::Score> scores;
    std::map<std::string, GameServices::Achievement> achievements;
    // Names accepted in reports; an empty set accepts every name of valid length.
    std::set<std::string> knownBoards, knownAchievements;
    // A vector, so handlers run in the order they were added.
    std::vector<std::pair<std::string, std::function<void(bool)>>> handlers;
    bool signedIn = false;
    bool signInSucceeds = true;
};

State& S() {
    static State s;
    return s;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// An achievement that is still locked has an empty `unlocked` text, not NULL.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT PRIMARY KEY NOT NULL, best INTEGER NOT NULL, "
    "reports INTEGER NOT NULL, updated TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY NOT NULL, registered INTEGER NOT NULL, "
    "percent REAL NOT NULL, unlocked TEXT NOT NULL) WITHOUT ROWID;";

// Owns one prepared statement and finalizes it at the end of its scope. A failed prepare leaves s
// null and its error in code, which Step returns, so callers can test the result of Step alone.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { code = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    int Step() { return code == SQLITE_OK ? sqlite3_step(s) : code; }
    // Copies the text, because SQLite's pointer dies with the next step or the finalize. NULL
    // becomes an empty string.
    std::string Text(int i) const {
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_stmt* s = nullptr;
    int code = SQLITE_OK;
};

// Reads both tables of an open file; false (why set) when the file is not one of ours or its
// rows do not make sense.
bool Load(sqlite3* db, GameServices::Contents& out, std::string& why) {
    {
        // Looks for structural damage before any row is trusted; a sound file answers with the
        // single row "ok".
        Stmt check(db, "PRAGMA quick_check");
        if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") {
            why = "quick_check: " + (check.code == SQLITE_OK ? check.Text(0) : sqlite3_errmsg(db));
            return false;
        }
    }
    // Both are prepared before a row is read, so a missing table or column is refused at once.
    Stmt scores(db, "SELECT leaderboard, best, reports, updated FROM scores");
    Stmt ach(db, "SELECT id, registered, percent, unlocked FROM achievements");
    if (scores.code != SQLITE_OK || ach.code != SQLITE_OK) {
        why = std::string("the tables are not ours: ") + sqlite3_errmsg(db);
        return false;
    }
    // Counts the rows of both tables together: 60000 scores and 40000 achievements just pass, one
    // more row fails.
    int rows = 0, rc;
    while ((rc = scores.Step()) == SQLITE_ROW) {
        GameServices::Score s{scores.Text(0), sqlite3_column_int64(scores.s, 1), sqlite3_column_int(scores.s, 2),
                              scores.Text(3)};
        if (s.leaderboard.empty() || s.leaderboard.size() > kMaxName || s.reports < 0 || ++rows > kMaxRows) {
            why = "a score row makes no sense";
            return false;
        }
        out.scores.push_back(std::move(s));
    }
    // The loop also ends on a read error; only SQLITE_DONE means that every row was seen.
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return false;
    }
    while ((rc = ach.Step()) == SQLITE_ROW) {
        GameServices::Achievement a{ach.Text(0), sqlite3_column_int(ach.s, 1) != 0, sqlite3_column_double(ach.s, 2),
                                    ach.Text(3)};
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (a.id.empty() || a.id.size() > kMaxName || !(a.percent >= 0.0 && a.percent <= 100.0) || ++rows > kMaxRows) {
            why = "an achievement row makes no sense";
            return false;
        }
        out.achievements.push_back(std::move(a));
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// Renames within the same directory and returns the new path, or an empty one when the file could
// not be renamed.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + UtcNow("%Y%m%dT%H%M%SZ");
    std::filesystem::path target = base;
    std::error_code ec;
    // A second file moved within the same second gets "-2", the next "-3", so an earlier copy is
    // not overwritten.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec) return {};
    // SQLite finds these files by the database's name. Left behind, they would sit beside the
    // fresh file, and the moved one would lack changes still held in its log.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path from = file.string() + suffix;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, target.string() + suffix, ec);
    }
    return target;
}

// Opens (creating) a file with WAL and synchronous=FULL; null when it is not usable.
sqlite3* OpenFile(const std::filesystem::path& file, GameServices::Contents& contents, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle that carries the message and has to be
        // closed; it is null only when memory ran out, and closing null does nothing.
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Waits up to a second for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db, 1000);
    // Takes the text by value: sqlite3_errmsg points into the connection, so the copy must exist
    // before the close.
    auto fail = [&](std::string text) {
        why = std::move(text);
        sqlite3_close_v2(db);
        return nullptr;
    };
    int id = 0;
    bool empty = false;
    {  // statements end here: the journal mode cannot change while one reads
        // SQLite opens a file without reading it, so a file that is no database is first noticed
        // here.
        Stmt appId(db, "PRAGMA application_id");
        if (appId.Step() != SQLITE_ROW) return fail(std::string("not a database: ") + sqlite3_errmsg(db));
        id = sqlite3_column_int(appId.s, 0);
        Stmt tables(db, "SELECT count(*) FROM sqlite_schema");
        if (tables.Step() != SQLITE_ROW) return fail(std::string("not a database: ") + sqlite3_errmsg(db));
        empty = sqlite3_column_int(tables.s, 0) == 0;
    }
    // Comes before the first write, so a foreign database is refused without being altered. A
    // database with no tables passes whatever its id.
    if (!empty && id != kApplicationId) return fail("not a game-services file");
    // WAL mode stays with the file, but synchronous belongs to the connection and has to be set at
    // each open. FULL syncs the log at every commit, so a saved score outlasts a power cut.
    if (Exec(db, "PRAGMA journal_mode=WAL") != SQLITE_OK || Exec(db, "PRAGMA synchronous=FULL") != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    if (empty) {
        // One transaction makes the tables and the id appear together. A crash between them would
        // otherwise leave tables without our id, which the test above refuses at the next open.
        const std::string setup =
            "BEGIN;" + std::string(kSchema) + "PRAGMA application_id=" + std::to_string(kApplicationId) + ";COMMIT;";
        if (Exec(db, setup.c_str()) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    }
    // Load sets why itself, so fail is not used here. A file just created goes through the same
    // checks.
    if (!Load(db, contents, why)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Saves the whole row in a transaction of its own. The map is already updated, so after a failure
// the score lasts until the next Open or Reset.
void WriteScore(const GameServices::Score& s) {
    sqlite3* db = S().db;
    if (!db) return;
    // REPLACE deletes the old row of this leaderboard and inserts a new one, so every column must
    // be given.
    Stmt st(db, "INSERT OR REPLACE INTO scores(leaderboard, best, reports, updated) VALUES(?1, ?2, ?3, ?4)");
    sqlite3_bind_text(st.s, 1, s.leaderboard.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 2, s.best);
    sqlite3_bind_int(st.s, 3, s.reports);
    sqlite3_bind_text(st.s, 4, s.updated.c_str(), -1, SQLITE_TRANSIENT);
    // Also catches a failed prepare: binds on a null statement only return an error, and Step then
    // hands back the prepare's code.
    if (st.Step() != SQLITE_DONE)
        Debug::LogError("Game services: could not save the score of {}: {}", s.leaderboard, sqlite3_errmsg(db));
}

// Works like WriteScore, with the flag stored as 0 or 1.
void WriteAchievement(const GameServices::Achievement& a) {
    sqlite3* db = S().db;
    if (!db) return;
    Stmt st(db, "INSERT OR REPLACE INTO achievements(id, registered, percent, unlocked) VALUES(?1, ?2, ?3, ?4)");
    sqlite3_bind_text(st.s, 1, a.id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st.s, 2, a.registered ? 1 : 0);
    sqlite3_bind_double(st.s, 3, a.percent);
    sqlite3_bind_text(st.s, 4, a.unlocked.c_str(), -1, SQLITE_TRANSIENT);
    if (st.Step() != SQLITE_DONE)
        Debug::LogError("Game services: could not save the achievement {}: {}", a.id, sqlite3_errmsg(db));
}

// The length limits match those in Load; a longer name saved here would make the whole file count
// as damaged at the next open.
bool Known(const std::set<std::string>& known, const std::string& name) {
    return !name.empty() && name.size() <= kMaxName && (known.empty() || known.count(name) != 0);
}

}  // namespace

void GameServices::Connect() {
    State& s = S();
    // Set before the handlers run, so a handler can already report scores.
    s.signedIn = s.signInSucceeds;
    // The copy also means that a handler removed during this loop is still called this once.
    auto handlers = s.handlers;  // a handler may change the list
    for (auto& [key, fn] : handlers)
        if (fn) fn(s.signedIn);
}

// A known key gets the new handler in its old place in the order. The handler waits for the next
// Connect, even when already signed in.
void GameServices::OnSignInFinished(const std::string& key, std::function<void(bool)> handler) {
    for (auto& [k, fn] : S().handlers)
        if (k == key) {
            fn = std::move(handler);
            return;
        }
    S().handlers.emplace_back(key, std::move(handler));
}

void GameServices::RemoveSignInFinished(const std::string& key) {
    auto& h = S().handlers;
    h.erase(std::remove_if(h.begin(), h.end(), [&](auto& e) { return e.first == key; }), h.end());
}

bool GameServices::IsSignedIn() { return S().signedIn; }

// Needs no sign-in. Progress reported earlier is kept, since only the flag changes, and a repeated
// call writes nothing.
void GameServices::RegisterAchievement(const std::string& id) {
    State& s = S();
    if (!Known(s.knownAchievements, id)) {
        Debug::LogWarning("Game services: no achievement {}", id);
        return;
    }
    Achievement& a = s.achievements[id];
    if (a.registered) return;
    a.id = id;
    a.registered = true;
    WriteAchievement(a);
}

void GameServices::ReportScore(long long score, const std::string& leaderboard) {
    State& s = S();
    if (!s.signedIn) {
        Debug::LogWarning("Game services: not signed in; the score for {} is dropped", leaderboard);
        return;
    }
    if (!Known(s.knownBoards, leaderboard)) {
        Debug::LogWarning("Game services: no leaderboard {}", leaderboard);
        return;
    }
    Score& sc = s.scores[leaderboard];
    // The lowest score is the best. The first report is taken as it is, because the new entry
    // holds no real score yet: 52, 47 and 60 give 52, 47 and 47.
    sc.best = sc.reports == 0 ? score : std::min(sc.best, score);
    sc.leaderboard = leaderboard;
    // Raised only after the best is worked out, which needs to see 0 at the first report.
    ++sc.reports;
    sc.updated = UtcNow();
    WriteScore(sc);
    Debug::Log("Game services: score {} on {} (best {})", score, leaderboard, sc.best);
}

void GameServices::ReportProgress(double percent, const std::string& id, bool /*showBanner*/) {
    State& s = S();
    if (!s.signedIn) {
        Debug::LogWarning("Game services: not signed in; the achievement {} is dropped", id);
        return;
    }
    // The negated test also turns away NaN.
    if (!Known(s.knownAchievements, id) || !(percent >= 0.0)) {
        Debug::LogWarning("Game services: no achievement {} (or a bad progress {})", id, percent);
        return;
    }
    Achievement& a = s.achievements[id];
    a.id = id;
    const double p = std::min(percent, 100.0);
    // With 40 stored, a report of 30 or 40 ends here, and so does 100 once unlocked. A stored 100
    // without an unlock time goes on, so that it gets one.
    if (p <= a.percent && (!a.unlocked.empty() || p < 100.0)) return;  // nothing new
    a.percent = std::max(a.percent, p);
    // Stamped once; later reports keep the time of the first unlock.
    if (a.percent >= 100.0 && a.unlocked.empty()) {
        a.unlocked = UtcNow();
        Debug::Log("Game services: achievement {} unlocked", id);
    }
    WriteAchievement(a);
}

// Ordered by leaderboard name, as the map is.
std::vector<GameServices::Score> GameServices::Scores() {
    std::vector<Score> out;
    for (auto& [k, v] : S().scores)
        if (v.reports > 0) out.push_back(v);
    return out;
}

// Empty when nothing was reported, so a real best of 0 can be told apart.
std::optional<long long> GameServices::BestScore(const std::string& leaderboard) {
    auto it = S().scores.find(leaderboard);
    if (it == S().scores.end() || it->second.reports == 0) return std::nullopt;
    return it->second.best;
}

// Includes achievements that have progress but were never registered.
std::vector<GameServices::Achievement> GameServices::Achievements() {
    std::vector<Achievement> out;
    for (auto& [k, v] : S().achievements) out.push_back(v);
    return out;
}

// Goes by the unlock time, not by the percentage.
bool GameServices::IsUnlocked(const std::string& id) {
    auto it = S().achievements.find(id);
    return it != S().achievements.end() && !it->second.unlocked.empty();
}

// Replaces both lists but filters only later reports; entries already loaded stay.
void GameServices::Configure(std::vector<std::string> leaderboards, std::vector<std::string> achievements) {
    S().knownBoards = {leaderboards.begin(), leaderboards.end()};
    S().knownAchievements = {achievements.begin(), achievements.end()};
}

bool GameServices::Open(const std::filesystem::path& directory) {
    State& s = S();
    // A second Open closes the old file and empties the maps, so scores of one directory do not
    // reach another. Sign-in state, handlers and known names stay.
    if (s.db) {
        sqlite3_close_v2(s.db);
        s.db = nullptr;
    }
    s.path.clear();
    s.movedAside.clear();
    s.scores.clear();
    s.achievements.clear();
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    const std::filesystem::path file = directory / kFileName;
    Contents contents;
    std::string why;
    sqlite3* db = nullptr;
    // Asked before OpenFile, which creates the file. A file that was not there before is not moved
    // aside when opening fails.
    const bool existed = std::filesystem::exists(file, ec);
    db = OpenFile(file, contents, why);
    if (!db && existed) {
        s.movedAside = MoveAside(file);
        if (s.movedAside.empty()) {
            Debug::LogError("Game services: {} is unusable ({}) and cannot be moved aside; keeping scores in memory",
                            file.string(), why);
            return false;
        }
        Debug::LogError("Game services: {} was damaged ({}); kept as {}, starting a fresh one", file.string(), why,
                        s.movedAside.string());
        // Load may have added rows before it met the bad one; they must not mix with the fresh
        // file.
        contents = {};
        db = OpenFile(file, contents, why);
    }
    if (!db) {
        Debug::LogError("Game services: cannot use {} ({}); keeping scores in memory", file.string(), why);
        return false;
    }
    // Set only on success, so after each failed return db is null and path() is empty.
    s.db = db;
    s.path = file;
    for (auto& sc : contents.scores) s.scores[sc.leaderboard] = sc;
    for (auto& a : contents.achievements) s.achievements[a.id] = a;
    return true;
}

std::filesystem::path GameServices::path() { return S().path; }
std::filesystem::path GameServices::movedAside() { return S().movedAside; }
// Takes effect at the next Connect; the present sign-in state stays.
void GameServices::SetSignInSucceeds(bool succeeds) { S().signInSucceeds = succeeds; }
// Does not call the sign-in handlers.
void GameServices::SignOut() { S().signedIn = false; }

// The connection is closed first, since the assignment overwrites its only pointer. Handlers,
// known names and sign-in settings return to their defaults as well.
void GameServices::Reset() {
    State& s = S();
    if (s.db) sqlite3_close_v2(s.db);
    s = State{};
}

// Works on a connection of its own and leaves the service's state alone. Without the create flag a
// missing file is an error, not a new empty database.
std::optional<GameServices::Contents> GameServices::ReadFile(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    Contents c;
    const bool ok = Load(db, c, error);
    // Closed before the result is tested, so both outcomes release the file.
    sqlite3_close_v2(db);
    if (!ok) return std::nullopt;
    return c;
}

}  // namespace engine
