/*
 * Sends log text through one spdlog logger to two sinks: a coloured stderr console and a sink that
 * copies each line into the live LogCapture objects. TheLog() builds the logger on first use and
 * keeps it as shared state. Level filtering sits in the console sink, so captures also receive
 * lines the console hides. Each capture owns an Impl with its own mutex. A log call takes the
 * sink's list mutex first and then each capture's mutex, while readers take only the latter.
 */
#include "engine/core/Debug.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace engine {

// The sink holds a raw pointer to this, so its address must stay fixed from LogCapture's
// constructor to its destructor.
struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

namespace {

// Trace folds into Debug, and the default branch turns err and critical into Error.
LogLevel FromSpd(spdlog::level::level_enum l) {
    switch (l) {
        case spdlog::level::trace:
        case spdlog::level::debug: return LogLevel::Debug;
        case spdlog::level::info: return LogLevel::Info;
        case spdlog::level::warn: return LogLevel::Warning;
        default: return LogLevel::Error;
    }
}

/// Forwards every line to the live captures.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void Add(LogCapture::Impl* c) {
        std::lock_guard<std::mutex> lock(listMutex_);
        captures_.push_back(c);
    }
    // Shares listMutex_ with sink_it_, so once this returns no log call can still be writing to c.
    // The LogCapture destructor relies on that before it deletes.
    void Remove(LogCapture::Impl* c) {
        std::lock_guard<std::mutex> lock(listMutex_);
        captures_.erase(std::remove(captures_.begin(), captures_.end(), c), captures_.end());
    }

protected:
    // base_sink already holds its own mutex here, but Add and Remove do not take that one, so the
    // list needs listMutex_ as well.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard<std::mutex> lock(listMutex_);
        if (captures_.empty()) return;
        // The payload is the message before the console pattern is applied, which is why captured
        // text has no time or level prefix. It is a view, so it is copied.
        LogCapture::Line line{FromSpd(msg.level), std::string(msg.payload.data(), msg.payload.size())};
        for (auto* c : captures_) {
            std::lock_guard<std::mutex> l2(c->mutex);
            c->lines.push_back(line);
        }
    }
    void flush_() override {}

private:
    std::mutex listMutex_;
    std::vector<LogCapture::Impl*> captures_;
};

struct Log {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<CaptureSink> capture;
    std::shared_ptr<spdlog::logger> logger;
    Log() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        // The level between %^ and %$ is coloured; a line looks like "[12:00:00.123] [info] text".
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        console->set_level(spdlog::level::info);
        capture = std::make_shared<CaptureSink>();
        capture->set_level(spdlog::level::trace);
        logger = std::make_shared<spdlog::logger>("ridgeback", spdlog::sinks_init_list{console, capture});
        logger->set_level(spdlog::level::trace);  // the sinks filter; captures see everything
        // Warnings and errors are flushed at once; lower levels may wait in the stream's buffer.
        logger->flush_on(spdlog::level::warn);
        spdlog::set_default_logger(logger);
    }
};

Log& TheLog() {
    static Log log;
    return log;
}

}  // namespace

// The message is passed as an argument, not as the format, so braces in it are printed as they
// are.
void Debug::Log(std::string_view message) { TheLog().logger->info("{}", message); }
void Debug::LogWarning(std::string_view message) { TheLog().logger->warn("{}", message); }
void Debug::LogError(std::string_view message) { TheLog().logger->error("{}", message); }

void Debug::Install() { (void)TheLog(); }

// Names are matched exactly, including case, and an unknown one leaves the level unchanged.
// "trace" selects debug, so trace lines stay off the console.
bool Debug::SetLevel(std::string_view level) {
    spdlog::level::level_enum l;
    if (level == "debug" || level == "trace")
        l = spdlog::level::debug;
    else if (level == "info")
        l = spdlog::level::info;
    else if (level == "warning" || level == "warn")
        l = spdlog::level::warn;
    else if (level == "error")
        l = spdlog::level::err;
    else if (level == "off")
        l = spdlog::level::off;
    else
        return false;
    TheLog().console->set_level(l);
    return true;
}

LogCapture::LogCapture() : impl_(new Impl) { TheLog().capture->Add(impl_); }

// Unregistering must come before the delete, since the sink would otherwise write to freed memory.
LogCapture::~LogCapture() {
    TheLog().capture->Remove(impl_);
    delete impl_;
}

// Returns a copy made under the lock, so the caller can walk it while other threads log.
std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lines;
}

std::vector<LogCapture::Line> LogCapture::lines(std::size_t from) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (from >= impl_->lines.size()) return {};
    return {impl_->lines.begin() + static_cast<std::ptrdiff_t>(from), impl_->lines.end()};
}

std::size_t LogCapture::size() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lines.size();
}

std::size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<std::size_t>(
        std::count_if(impl_->lines.begin(), impl_->lines.end(), [&](const Line& l) { return l.text == text; }));
}

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<std::size_t>(std::count_if(impl_->lines.begin(), impl_->lines.end(),
                                                  [&](const Line& l) { return l.level == level && l.text == text; }));
}

// An empty fragment is found in any text, so it gives true as soon as one line exists.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const Line& l : impl_->lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const Line& l : impl_->lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::CountAt(LogLevel level) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<std::size_t>(
        std::count_if(impl_->lines.begin(), impl_->lines.end(), [&](const Line& l) { return l.level == level; }));
}

// Indexes restart at 0, so a reader keeping its place for lines(from) must reset it too.
void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->lines.clear();
}

}  // namespace engine
