#pragma once
// The saved-progress key-value store: 32-bit integers and floats by string key.
//
// Reads are look-ups in memory. A write changes memory at once and joins the frame's batch;
// EndFrame() hands the batch to the commit, which writes it to progress.db in one transaction.
// In Worker mode the commit runs on a thread of its own (a synchronous commit waits for the
// disk, which costs milliseconds on a phone); batches still reach the file in frame order, and
// the destructor waits until the last one is written. A commit that fails (disk full, file locked
// by another program, I/O error) is logged once, its changes stay in memory and in the batch,
// and it is retried at the next frame until it succeeds: nothing is silently dropped. A commit
// that finds the file damaged has the file checked again (and replaced, as at start) and every
// value in memory written to it.
//
// A store without a file (memory-only) keeps its values for the life of the process: that is
// the store of tests, of headless scenes without a data directory, and of a run whose data
// directory cannot be written. A store that should have had a file (its directory could not be
// created, the disk was full, the file could not be opened or rebuilt) starts from what the
// file holds where it can still be read, and tries to open the file again at the end of a frame,
// first after StoreOptions::reopenDelayMs, then at doubling intervals up to a minute. Once it
// can, it writes every value in memory to the file, unless the file turns out to hold a save
// this run did not start from (it could not be read at start): that save is left as it is, and
// the run's progress stays in memory, as the log and the notice say.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/store/ProgressDatabase.h"
#include "engine/store/StoreBatch.h"
#include "engine/store/StoreValue.h"

namespace engine {

class ProgressStore {
public:
    enum class CommitMode {
        Inline,  ///< EndFrame() commits before it returns (deterministic; tests of failures).
        Worker,  ///< EndFrame() hands the batch to the commit thread.
    };

    /// A memory-only store.
    ProgressStore();
    /// A store over an open database holding `values`.
    ProgressStore(std::unique_ptr<ProgressDatabase> database, const ProgressDatabase::Values& values, CommitMode mode);
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    /// Opens progress.db in `directory` (see ProgressDatabase::Open); memory-only if that fails.
    /// In Worker mode a commit waits up to 100 ms for a lock unless `options` says otherwise.
    static std::unique_ptr<ProgressStore> Open(const std::filesystem::path& directory,
                                               ProgressDatabase::Options options = {},
                                               CommitMode mode = CommitMode::Worker);

    std::optional<StoreValue> Find(std::string_view key) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Every key and value, sorted by key.
    ProgressDatabase::Values Snapshot() const;
    std::size_t Size() const { return values_.size(); }

    /// End of frame: commits this frame's changes (or hands them to the commit thread), retries a
    /// failed commit, and logs what the commit reported.
    void EndFrame();
    /// Commits everything written so far and waits for it. True when nothing is left unsaved.
    bool Flush();

    bool IsPersistent() const { return committer_ != nullptr; }
    /// Where the values are saved; empty for a memory-only store.
    std::filesystem::path Path() const;
    /// How the file was opened (Unavailable for a memory-only store).
    ProgressDatabase::Outcome OpenOutcome() const { return outcome_; }
    /// Number of frames ended so far, and of the last frame whose changes are safely on disk.
    std::uint64_t FrameSerial() const { return frame_; }
    std::uint64_t CommittedSerial() const;
    /// True while a commit is failing and its changes wait in memory.
    bool CommitFailing() const;
    /// Why progress is not being saved (what and where), for a notice the game shows the player;
    /// empty while saving works. Empty for a store that was memory-only by choice.
    std::string SaveProblem() const;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    class Committer;

    void Put(std::string_view key, StoreValue value);
    /// Memory-only for want of the file: schedule tries to open it again (see the class comment).
    void ScheduleReopen(const std::filesystem::path& directory, bool memoryIsTheSave);
    /// Tries to open the file again if it is time; on success writes memory to it.
    void Reopen();
    /// A commit found the file damaged: reopen it (moved aside and replaced by the backup or a
    /// fresh file if it fails its check) and write every value in memory to it.
    void RebuildFile();

    std::unordered_map<std::string, StoreValue, StringHash, std::equal_to<>> values_;
    StoreBatch pending_;  ///< This frame's changes (memory-only store: unused).
    std::uint64_t frame_ = 0;
    std::unique_ptr<Committer> committer_;
    ProgressDatabase::Outcome outcome_ = ProgressDatabase::Outcome::Unavailable;
    StoreOptions options_;
    CommitMode mode_ = CommitMode::Worker;
    bool rebuilt_ = false;
    std::string problem_;  ///< The file could not be opened or rebuilt: why.

    // Tries to open the file again, while memory-only for want of it.
    bool reopening_ = false;
    std::filesystem::path reopenDirectory_;
    std::chrono::steady_clock::time_point nextReopen_;
    std::chrono::milliseconds reopenDelay_{0};
    /// What the file held when memory was filled from it; nullopt when that is unknown (the file
    /// could not be read): then only a new or empty file may receive memory's values.
    std::optional<ProgressDatabase::Values> basis_;
    bool memoryIsTheSave_ = false;  ///< Memory holds this run's save whatever the file holds now.
};

}  // namespace engine
