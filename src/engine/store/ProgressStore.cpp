#include "engine/store/ProgressStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/store/StoreLog.h"

namespace engine {

// Writes batches to the database, on its own thread in Worker mode. A failed batch is kept and
// merged with the batches that follow it, so a retry writes everything still unsaved, in order.
class ProgressStore::Committer {
public:
    Committer(std::unique_ptr<ProgressDatabase> database, CommitMode mode)
        : database_(std::move(database)), mode_(mode) {
        if (mode_ == CommitMode::Worker) thread_ = std::thread([this] { Run(); });
    }

    ~Committer() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            wake_.notify_all();
            thread_.join();
        }
    }

    const std::filesystem::path& Path() const { return database_->Path(); }
    std::uint64_t Committed() const { return committed_.load(std::memory_order_acquire); }

    /// A commit found the file damaged.
    bool Damaged() const {
        std::lock_guard lock(mutex_);
        return damaged_;
    }

    bool Failing() const {
        std::lock_guard lock(mutex_);
        return !failed_.Empty();
    }

    /// Hands over a batch (may be empty: then only a failed batch is retried).
    void Submit(StoreBatch&& batch) {
        std::unique_lock lock(mutex_);
        if (!batch.Empty()) queued_.Merge(std::move(batch));
        if (queued_.Empty() && failed_.Empty()) return;
        if (mode_ == CommitMode::Inline) {
            CommitOnce(lock);
        } else {
            kick_ = true;
            wake_.notify_all();
        }
    }

    /// Waits until everything submitted has been tried. True when nothing is left unsaved.
    bool Wait() {
        std::unique_lock lock(mutex_);
        if (mode_ == CommitMode::Worker) idle_.wait(lock, [this] { return !kick_ && !busy_; });
        return failed_.Empty() && queued_.Empty();
    }

    /// Logs, on the calling (main) thread, what happened since the last call.
    void Report() {
        std::optional<Failure> failure;
        bool recovered = false;
        {
            std::lock_guard lock(mutex_);
            failure.swap(newError_);
            recovered = std::exchange(recovered_, false);
        }
        if (failure)
            store_log::Error("Saved progress: could not commit to " + Path().string() + ": " + failure->status.message +
                             "; " + Describe(failure->keys, failure->wipe) + " stay in memory, retrying every frame");
        if (recovered) store_log::Info("Saved progress: commits to " + Path().string() + " work again");
    }

    /// Changed keys not yet on disk (each counted once), and whether a wipe of every key is among them.
    std::string Unsaved() const {
        std::lock_guard lock(mutex_);
        std::size_t keys = failed_.changes.size();
        for (const auto& [key, value] : queued_.changes) keys += failed_.changes.count(key) == 0;
        return Describe(keys, failed_.clearFirst || queued_.clearFirst);
    }

private:
    /// The start of a run of failed commits: what failed, and how much of the game's progress it held.
    struct Failure {
        ProgressDatabase::Status status;
        std::size_t keys = 0;  ///< Changed keys of the batch that failed.
        bool wipe = false;     ///< The batch wipes every key first.
    };

    static std::string Describe(std::size_t keys, bool wipe) {
        return std::to_string(keys) + " changed keys" + (wipe ? " (after a wipe of every key)" : "");
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return kick_ || stop_; });
            if (kick_) {
                kick_ = false;
                CommitOnce(lock);
                idle_.notify_all();
                continue;
            }
            // stop_: the owner flushed before stopping.
            return;
        }
    }

    // Called with the lock held; releases it while writing.
    void CommitOnce(std::unique_lock<std::mutex>& lock) {
        StoreBatch work = std::move(failed_);
        failed_ = {};
        work.Merge(std::move(queued_));
        queued_ = {};
        if (work.Empty()) return;
        busy_ = true;
        lock.unlock();
        ProgressDatabase::Status status = database_->Write(work);
        lock.lock();
        busy_ = false;
        if (status.Ok()) {
            committed_.store(work.serial, std::memory_order_release);
            if (failing_) {
                failing_ = false;
                recovered_ = true;
            }
        } else {
            damaged_ = damaged_ || status.damaged || ProgressDatabase::IsDamage(status.code);
            if (!failing_) {
                // Counted now: by the time the main thread logs it, a retry may have taken the batch up again.
                failing_ = true;
                newError_ = Failure{std::move(status), work.changes.size(), work.clearFirst};
            }
            failed_ = std::move(work);
        }
    }

    std::unique_ptr<ProgressDatabase> database_;
    CommitMode mode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    StoreBatch queued_;  ///< Handed over, not yet taken.
    StoreBatch failed_;  ///< Taken, failed; retried first.
    bool kick_ = false;
    bool busy_ = false;
    bool stop_ = false;
    bool failing_ = false;    ///< In a run of failed commits (logged once at its start).
    bool damaged_ = false;    ///< A commit failed because the file is damaged.
    bool recovered_ = false;  ///< A run of failures just ended (logged once).
    std::optional<Failure> newError_;
    std::atomic<std::uint64_t> committed_{0};
    std::thread thread_;
};

ProgressStore::ProgressStore() = default;

ProgressStore::ProgressStore(std::unique_ptr<ProgressDatabase> database, const ProgressDatabase::Values& values,
                             CommitMode mode) {
    for (const auto& [key, value] : values) values_.emplace(key, value);
    if (database) committer_ = std::make_unique<Committer>(std::move(database), mode);
    mode_ = mode;
}

ProgressStore::~ProgressStore() {
    if (!committer_) return;
    if (!Flush())
        store_log::Error("Saved progress: " + committer_->Unsaved() + " could not be saved to " + Path().string());
    committer_.reset();
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::filesystem::path& directory,
                                                   ProgressDatabase::Options options, CommitMode mode) {
    // The commit thread may wait a little for another program's lock; the frame never does.
    if (mode == CommitMode::Worker && options.busyTimeoutMs == 0) options.busyTimeoutMs = 100;
    ProgressDatabase::OpenResult opened = ProgressDatabase::Open(directory, options);
    std::optional<ProgressDatabase::Values> basis;
    if (!opened.database) {
        // The save may still be readable although it cannot be written (a full disk, a read-only
        // file, a lock): play this run from it rather than from nothing, and know what it held.
        std::error_code ec;
        basis = ProgressDatabase::Values{};
        for (const char* name : {ProgressDatabase::kFileName, ProgressDatabase::kBackupName}) {
            const std::filesystem::path file = directory / name;
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
            std::string error;
            basis = ProgressDatabase::ReadFile(file, error, options.vfs);
            if (basis) {
                if (!basis->empty())
                    store_log::Warning("Saved progress: read the " + std::to_string(basis->size()) + " values of " +
                                       file.string() + " for this run; they are saved once the file can be written");
                opened.values = *basis;
            } else {
                store_log::Warning("Saved progress: cannot read the save either (" + error +
                                   "); this run starts without it and leaves it as it is");
            }
            break;  // The backup counts only where there is no save.
        }
    }
    auto store = std::make_unique<ProgressStore>(std::move(opened.database), opened.values, mode);
    store->outcome_ = opened.outcome;
    store->problem_ = opened.problem;
    store->options_ = std::move(options);
    if (!store->committer_ && opened.retryable) {
        store->basis_ = std::move(basis);
        store->ScheduleReopen(directory, false);
    }
    return store;
}

void ProgressStore::ScheduleReopen(const std::filesystem::path& directory, bool memoryIsTheSave) {
    reopening_ = true;
    reopenDirectory_ = directory;
    memoryIsTheSave_ = memoryIsTheSave;
    reopenDelay_ = std::chrono::milliseconds(std::max(0, options_.reopenDelayMs));
    nextReopen_ = std::chrono::steady_clock::now() + reopenDelay_;
}

void ProgressStore::Reopen() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextReopen_) return;
    ProgressDatabase::OpenResult opened = ProgressDatabase::Open(reopenDirectory_, options_);
    if (!opened.database) {
        problem_ = opened.problem;
        if (!opened.retryable) reopening_ = false;
        reopenDelay_ = std::min<std::chrono::milliseconds>(reopenDelay_ * 2, std::chrono::minutes(1));
        nextReopen_ = now + reopenDelay_;
        return;
    }
    reopening_ = false;
    const std::filesystem::path path = opened.database->Path();
    if (!memoryIsTheSave_ && !opened.values.empty() && (!basis_ || *basis_ != opened.values)) {
        // The file holds a save this run did not start from: writing memory over it would put
        // this run's fresh start in place of the player's progress.
        problem_ = "the save " + path.string() + " came back during the run: restart the game to play on from it";
        store_log::Error("Saved progress: " + path.string() +
                         " can be opened again but holds a save this run did not start from; it is left as it is and "
                         "this run's progress stays in memory (restart the game to play on from the save)");
        return;
    }
    committer_ = std::make_unique<Committer>(std::move(opened.database), mode_);
    outcome_ = opened.outcome;
    problem_.clear();
    basis_.reset();
    StoreBatch all;
    all.DeleteAll();
    for (const auto& [key, value] : values_) all.Set(key, value);
    all.serial = frame_;
    committer_->Submit(std::move(all));
    store_log::Info("Saved progress: " + path.string() + " can be written again; saving the " +
                    std::to_string(values_.size()) + " values of this run");
    committer_->Report();
}

std::optional<StoreValue> ProgressStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::int32_t ProgressStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != StoreValue::Type::Int) return defaultValue;
    return it->second.intValue;
}

float ProgressStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != StoreValue::Type::Float) return defaultValue;
    return it->second.floatValue;
}

bool ProgressStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void ProgressStore::Put(std::string_view key, StoreValue value) {
    if (key.size() > ProgressDatabase::kMaxKeyBytes) {
        store_log::Error("Saved progress: a key of " + std::to_string(key.size()) +
                         " bytes is longer than the store allows; not stored");
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else if (it->second == value)
        return;  // Unchanged: nothing to commit.
    else
        it->second = value;
    if (committer_) pending_.Set(key, value);
}

void ProgressStore::SetInt(std::string_view key, std::int32_t value) { Put(key, StoreValue::Int(value)); }

void ProgressStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value))
        value = std::numeric_limits<float>::quiet_NaN();  // One NaN, so it reads back as it was stored.
    Put(key, StoreValue::Float(value));
}

void ProgressStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (committer_) pending_.Delete(key);
}

void ProgressStore::DeleteAll() {
    values_.clear();
    if (committer_) pending_.DeleteAll();
}

ProgressDatabase::Values ProgressStore::Snapshot() const {
    ProgressDatabase::Values out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void ProgressStore::EndFrame() {
    ++frame_;
    if (!committer_ && reopening_) Reopen();
    if (!committer_) return;
    pending_.serial = frame_;
    committer_->Submit(std::move(pending_));
    pending_ = {};
    committer_->Report();
    if (committer_->Damaged() && !rebuilt_) RebuildFile();
}

void ProgressStore::RebuildFile() {
    rebuilt_ = true;  // Once per run: a file that keeps going bad is retried like any failure.
    const std::filesystem::path path = committer_->Path();
    store_log::Error("Saved progress: " + path.string() +
                     " was damaged during play; checking it again and saving the values in memory");
    committer_.reset();
    StoreOptions options = options_;
    options.takeBackup = false;  // The backup of this run's start stays as it is.
    ProgressDatabase::OpenResult opened = ProgressDatabase::Open(path.parent_path(), options);
    if (!opened.database) {
        problem_ = opened.problem.empty() ? path.string() + " cannot be used" : opened.problem;
        store_log::Error("Saved progress: the values of this run stay in memory until the file can be written");
        pending_ = {};
        // Memory holds the whole save: whatever the file holds once it opens, memory goes over it.
        if (opened.retryable) ScheduleReopen(path.parent_path(), true);
        return;
    }
    committer_ = std::make_unique<Committer>(std::move(opened.database), mode_);
    // Memory holds every value: write all of it over whatever the file now holds.
    StoreBatch all;
    all.DeleteAll();
    for (const auto& [key, value] : values_) all.Set(key, value);
    all.serial = frame_;
    committer_->Submit(std::move(all));
    committer_->Report();
}

bool ProgressStore::Flush() {
    if (!committer_) return true;
    pending_.serial = frame_;
    committer_->Submit(std::move(pending_));
    pending_ = {};
    const bool saved = committer_->Wait();
    committer_->Report();
    return saved;
}

std::filesystem::path ProgressStore::Path() const { return committer_ ? committer_->Path() : std::filesystem::path(); }

std::uint64_t ProgressStore::CommittedSerial() const { return committer_ ? committer_->Committed() : 0; }

bool ProgressStore::CommitFailing() const { return committer_ && committer_->Failing(); }

std::string ProgressStore::SaveProblem() const {
    if (!problem_.empty()) return problem_;
    if (CommitFailing()) return "saving to " + Path().string() + " keeps failing; retrying";
    return {};
}

}  // namespace engine
