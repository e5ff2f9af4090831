/*
 * Writes a run to a JSON-lines file, reads such a file back and replays it in the frame loop. The
 * recorder collects a frame's length, input and script actions, and EndFrame turns them into one
 * line; Open has to succeed first, and Finish closes the file. Input is stored as differences, so
 * InputDiff and ApplyDiff must stay mirror images and start from the same default InputState. Load
 * expands the differences into full frames, which InputReplay then steps through by index.
 * InputReplay keeps a reference to the Recording, so that object must outlive it.
 */
#include "engine/script/InputRecording.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/input/KeyCode.h"
#include "engine/script/ScriptRunner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine {

namespace {

using nlohmann::json;
constexpr int kVersion = 1;

// The buffer holds 16 digits and the terminator. Zero padding keeps the length fixed, so 255
// becomes 00000000000000ff and digests can be compared as plain strings.
std::string Hex(std::uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// FNV-1a: xor the byte in first, then multiply. The running hash stays in h, so hashing data in
// several pieces gives the same result as hashing it in one go; ContentDigest relies on that for
// its chunks.
void Fnv(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
}

json Keys(const std::array<bool, InputState::kKeyCount>& keys) {
    json a = json::array();
    // Starts at 1, so slot 0 is not written. Keys go into the file by name and ReadKeys maps the
    // names back to slots.
    for (int i = 1; i < InputState::kKeyCount; ++i)
        if (keys[static_cast<std::size_t>(i)]) a.push_back(std::string(KeyName(static_cast<KeyCode>(i))));
    return a;
}

// The list replaces the whole array and is not merged into it, so an empty list means no key is
// set. On false the array may already be partly filled, and the caller has to drop the result.
bool ReadKeys(const json& a, std::array<bool, InputState::kKeyCount>& keys) {
    keys.fill(false);
    if (!a.is_array()) return false;
    for (const auto& k : a) {
        if (!k.is_string()) return false;
        const KeyCode code = KeyFromName(k.get<std::string>());
        if (code == KeyCode::None) return false;
        keys[static_cast<std::size_t>(code)] = true;
    }
    return true;
}

bool Any(const std::array<bool, InputState::kKeyCount>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](bool b) { return b; });
}

const char* PhaseName(PointerPhase p) {
    switch (p) {
        case PointerPhase::Down: return "down";
        case PointerPhase::Move: return "move";
        case PointerPhase::Up: return "up";
        case PointerPhase::Cancel: return "cancel";
    }
    // Reached for a value outside the four cases; it still yields a name that ReadPhase accepts.
    return "move";
}

// An unknown name returns false and leaves p as it was.
bool ReadPhase(const std::string& s, PointerPhase& p) {
    if (s == "down")
        p = PointerPhase::Down;
    else if (s == "move")
        p = PointerPhase::Move;
    else if (s == "up")
        p = PointerPhase::Up;
    else if (s == "cancel")
        p = PointerPhase::Cancel;
    else
        return false;
    return true;
}

json Vec(Vector2 v) { return json::array({v.x, v.y}); }
Vector2 ReadVec2(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }

// Compares the bit patterns, not the values: 0.0 and -0.0 count as a change, and a NaN counts as
// equal to an identical NaN. With == a sign change of zero would be lost from the recording.
bool SameBits(float a, float b) { return __builtin_bit_cast(std::uint32_t, a) == __builtin_bit_cast(std::uint32_t, b); }
bool SameVec(Vector2 a, Vector2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

/// The input of a frame as what changed since the previous one (keys held, pad, mouse position,
/// tilt, screen size) and this frame's own events (edges, pointers, mouse movement, scroll).
json InputDiff(const InputState::Pending& now, const InputState::Pending& before) {
    json j = json::object();
    if (now.held != before.held) j["held"] = Keys(now.held);
    // Edges belong to one frame, so they are written whenever one is set, without looking at the
    // previous frame. A missing key means no edges.
    if (Any(now.down)) j["down"] = Keys(now.down);
    if (Any(now.up)) j["up"] = Keys(now.up);
    bool padSame = true;
    for (std::size_t i = 0; i < now.pad.size(); ++i) padSame = padSame && SameBits(now.pad[i], before.pad[i]);
    // One changed axis writes the whole array, because ApplyDiff expects as many values as the pad
    // has.
    if (!padSame) j["pad"] = now.pad;
    if (now.padConnected != before.padConnected) j["padConnected"] = now.padConnected;
    if (!now.pointers.empty()) {
        json a = json::array();
        for (const PointerEvent& e : now.pointers)
            a.push_back(json::array({e.id, e.position.x, e.position.y, PhaseName(e.phase)}));
        j["pointers"] = a;
    }
    if (!SameVec(now.mousePosition, before.mousePosition)) j["mouse"] = Vec(now.mousePosition);
    // Movement and scroll are compared with zero, not with the previous frame: the same movement
    // in two frames running has to appear in both lines.
    if (!SameVec(now.mouseDelta, Vector2{})) j["mouseDelta"] = Vec(now.mouseDelta);
    if (!SameVec(now.scroll, Vector2{})) j["scroll"] = Vec(now.scroll);
    // The has_value comparison comes first, so the components are read only when both frames have
    // a tilt.
    const bool accSame = now.acceleration.has_value() == before.acceleration.has_value() &&
                         (!now.acceleration || (SameBits(now.acceleration->x, before.acceleration->x) &&
                                                SameBits(now.acceleration->y, before.acceleration->y) &&
                                                SameBits(now.acceleration->z, before.acceleration->z)));
    // Tilt has three states in the file: no key means unchanged, null means the tilt went away,
    // and three numbers are a new value.
    if (!accSame)
        j["tilt"] = now.acceleration ? json::array({now.acceleration->x, now.acceleration->y, now.acceleration->z})
                                     : json(nullptr);
    if (now.screenWidth != before.screenWidth || now.screenHeight != before.screenHeight)
        j["screen"] = json::array({now.screenWidth, now.screenHeight});
    return j;
}

/// Applies a frame's diff to the previous frame's input (throws json errors on a bad shape).
bool ApplyDiff(const json& j, InputState::Pending& p) {
    // What lasts one frame is reset before the diff is read; held keys, pad, mouse position, tilt
    // and screen size carry over from the previous frame. Without the reset a key press would
    // repeat in the frames that follow.
    p.down.fill(false);
    p.up.fill(false);
    p.pointers.clear();
    p.mouseDelta = Vector2{};
    p.scroll = Vector2{};
    // The contains test must come first, because operator[] on a const json object requires the
    // key to exist.
    if (j.contains("held") && !ReadKeys(j["held"], p.held)) return false;
    if (j.contains("down") && !ReadKeys(j["down"], p.down)) return false;
    if (j.contains("up") && !ReadKeys(j["up"], p.up)) return false;
    if (j.contains("pad")) {
        const auto& a = j["pad"];
        if (!a.is_array() || a.size() != p.pad.size()) return false;
        for (std::size_t i = 0; i < p.pad.size(); ++i) p.pad[i] = a[i].get<float>();
    }
    if (j.contains("padConnected")) p.padConnected = j["padConnected"].get<bool>();
    if (j.contains("pointers")) {
        for (const auto& e : j["pointers"]) {
            PointerEvent ev;
            // at() throws when an entry has fewer than four elements; Load catches that and
            // reports the line.
            ev.id = e.at(0).get<int>();
            ev.position = {e.at(1).get<float>(), e.at(2).get<float>()};
            if (!ReadPhase(e.at(3).get<std::string>(), ev.phase)) return false;
            p.pointers.push_back(ev);
        }
    }
    if (j.contains("mouse")) p.mousePosition = ReadVec2(j["mouse"]);
    if (j.contains("mouseDelta")) p.mouseDelta = ReadVec2(j["mouseDelta"]);
    if (j.contains("scroll")) p.scroll = ReadVec2(j["scroll"]);
    if (j.contains("tilt")) {
        const auto& t = j["tilt"];
        if (t.is_null())
            p.acceleration.reset();
        else
            p.acceleration = Vector3(t.at(0).get<float>(), t.at(1).get<float>(), t.at(2).get<float>());
    }
    if (j.contains("screen")) {
        p.screenWidth = j["screen"].at(0).get<int>();
        p.screenHeight = j["screen"].at(1).get<int>();
    }
    return true;
}

}  // namespace

std::string ContentDigest(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::error_code ec;
    // A path that is not a directory gives the digest of no data, the same as an empty directory.
    if (!fs::is_directory(dir, ec)) return Hex(h);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no defined order; without sorting, the same content could give
    // different digests.
    std::sort(files.begin(), files.end());
    std::vector<char> buffer(1 << 16);
    for (const fs::path& f : files) {
        // The path is taken relative to dir and with forward slashes, so the place where the
        // content lies does not enter the digest.
        const std::string rel = fs::relative(f, dir, ec).generic_string();
        // The +1 hashes the string's terminating zero too. It separates name from bytes, so a file
        // "a" holding "bc" feeds different data than a file "ab" holding "c".
        Fnv(h, rel.data(), rel.size() + 1);
        std::ifstream in(f, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and sets the fail state, which ends the loop;
            // gcount still gives the bytes it got. A file of 70000 bytes is hashed as 65536 and
            // then 4464.
            Fnv(h, buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    return Hex(h);
}

// --- recorder ---

InputRecorder::InputRecorder(std::string path, RecordingHeader header, StateDigestFn digest)
    : m_path(std::move(path)), m_header(std::move(header)), m_digest(std::move(digest)),
      m_previous(InputState().PendingFrame()) {}

InputRecorder::~InputRecorder() {
    // Clears the tap only if it is still this recorder, so a tap installed later stays in place.
    if (FrameLoop::tap() == this) FrameLoop::SetTap(nullptr);
}

bool InputRecorder::Open(std::string& error) {
    m_out.open(m_path, std::ios::binary | std::ios::trunc);
    if (!m_out) {
        error = "cannot write the recording " + m_path;
        return false;
    }
    json h;
    h["recording"] = "ridgeback";
    h["version"] = kVersion;
    h["scene"] = m_header.scene;
    h["scenario"] = m_header.scenario;
    h["seed"] = m_header.seed;
    h["dev"] = m_header.dev;
    h["windowed"] = m_header.windowed;
    h["network"] = m_header.network;
    h["offline"] = m_header.offline;
    h["content"] = m_header.content;
    // Each entry is [key, type, value]. The type is spelled out so that Load can rebuild an
    // integer or a float without guessing from the number.
    json prefs = json::array();
    for (const auto& [key, v] : m_header.prefs)
        prefs.push_back(v.type == StoreValue::Type::Int ? json::array({key, "int", v.intValue})
                                                        : json::array({key, "float", v.floatValue}));
    h["prefs"] = prefs;
    m_out << h.dump() << '\n';
    return static_cast<bool>(m_out);
}

void InputRecorder::Action(std::int64_t /*frame*/, const std::vector<std::string>& words) {
    // Collected here until EndFrame writes them into the current frame's line and empties the
    // list.
    m_actions.push_back(words);
}

// Expects FrameLength and FrameInput to have run for this frame. Does nothing before Open or after
// Finish. The digest is taken here, so it covers the state after the frame's actions.
void InputRecorder::EndFrame() {
    if (!m_out.is_open()) return;
    json f;
    f["f"] = Engine::Current().frames();
    f["dt"] = m_dt;
    json in = InputDiff(m_input, m_previous);
    if (!in.empty()) f["in"] = std::move(in);
    if (!m_actions.empty()) f["actions"] = m_actions;
    // Without a digest function the hash is empty, and the replay skips the comparison for such a
    // frame.
    f["h"] = m_digest ? m_digest() : std::string();
    m_out << f.dump() << '\n';
    // Must follow the diff: the next frame is compared with this one, just as Load applies it on
    // top of this one.
    m_previous = m_input;
    m_actions.clear();
}

// Closing the file makes a later EndFrame or a second Finish return at once.
void InputRecorder::Finish(std::int64_t frames, const std::string& finalHash) {
    if (!m_out.is_open()) return;
    json e;
    e["end"] = true;
    e["frames"] = frames;
    e["stateHash"] = finalHash;
    m_out << e.dump() << '\n';
    m_out.close();
}

// --- loading ---

bool Recording::Load(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    out = Recording{};
    std::string line;
    int lineNo = 0;
    // The same starting point as the recorder's m_previous; with another one the first diff would
    // expand to a different input.
    InputState::Pending input = InputState().PendingFrame();
    bool header = false;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty()) continue;
            json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
            if (j.is_discarded()) {
                // A run killed while writing leaves half a last line: the frames before it still play.
                if (header && in.peek() == std::char_traits<char>::eof()) break;
                throw std::runtime_error("not a JSON line");
            }
            if (!header) {
                // The first line that is not empty has to be the header. value() falls back to a
                // default for a missing key, so a header without a version counts as version 0 and
                // is refused.
                if (j.value("recording", "") != "ridgeback") throw std::runtime_error("not a ridgeback recording");
                if (j.value("version", 0) != kVersion)
                    throw std::runtime_error("recording version " + std::to_string(j.value("version", 0)) +
                                             " (this game reads version " + std::to_string(kVersion) + ")");
                RecordingHeader& h = out.header;
                h.scene = j.at("scene").get<std::string>();
                h.scenario = j.value("scenario", "");
                h.seed = j.at("seed").get<std::uint32_t>();
                h.dev = j.value("dev", false);
                h.windowed = j.value("windowed", false);
                h.network = j.value("network", "auto");
                h.offline = j.value("offline", false);
                h.content = j.at("content").get<std::string>();
                for (const auto& p : j.at("prefs")) {
                    const std::string type = p.at(1).get<std::string>();
                    StoreValue v = type == "int" ? StoreValue::Int(p.at(2).get<std::int32_t>())
                                                 : StoreValue::Float(p.at(2).get<float>());
                    h.prefs.emplace_back(p.at(0).get<std::string>(), v);
                }
                header = true;
                continue;
            }
            if (j.value("end", false)) {
                out.finalHash = j.at("stateHash").get<std::string>();
                // Whatever follows the end line is ignored.
                break;
            }
            RecordedFrame f;
            f.dt = j.at("dt").get<double>();
            // Accepts lengths above 0 and up to 10. The negated test also catches a NaN, for which
            // a plain <= 0 would be false.
            if (!(f.dt > 0.0) || f.dt > 10.0) throw std::runtime_error("frame length out of range");
            if (j.contains("in") && !ApplyDiff(j["in"], input)) throw std::runtime_error("unreadable input");
            // A frame without input still needs the empty diff, which clears the edges, pointers
            // and movement of the frame before.
            if (!j.contains("in")) ApplyDiff(json::object(), input);
            // Stores the full state, so the replay can use a frame without looking at earlier
            // ones.
            f.input = input;
            if (j.contains("actions")) f.actions = j["actions"].get<std::vector<std::vector<std::string>>>();
            f.hash = j.value("h", "");
            out.frames.push_back(std::move(f));
        }
    } catch (const std::exception& e) {
        // JSON errors such as a missing key or a wrong type land here as well and get the same
        // "path:line: reason" form.
        error = path + ":" + std::to_string(lineNo) + ": " + e.what();
        return false;
    }
    if (!header) {
        error = path + ": an empty recording";
        return false;
    }
    return true;
}

// --- replay ---

InputReplay::InputReplay(const Recording& recording, StateDigestFn digest)
    : m_recording(recording), m_digest(std::move(digest)) {}

void InputReplay::FrameLength(double& realDelta) {
    // After the last frame the real length passes through unchanged.
    if (!done()) realDelta = m_recording.frames[m_next].dt;
}

void InputReplay::FrameInput(InputState& input) {
    if (!done()) input.SetPendingFrame(m_recording.frames[m_next].input);
}

// m_next moves on here and nowhere else, so FrameLength, FrameInput and EndFrame work on the same
// recorded frame. The actions run before the digest is taken, as they did while recording.
void InputReplay::EndFrame() {
    if (done()) return;
    const RecordedFrame& f = m_recording.frames[m_next];
    for (const auto& words : f.actions)
        if (std::string problem = ScriptRunner::Perform(words); !problem.empty())
            Debug::LogError("Replay: frame {}: the recorded action failed: {}", m_next + 1, problem);
    // Only the first difference is kept, and from then on no more digests are computed.
    if (!m_firstDifference && !f.hash.empty() && m_digest) {
        const std::string now = m_digest();
        if (now != f.hash) {
            m_firstDifference = static_cast<std::int64_t>(m_next + 1);
            m_differenceText = "state " + now + ", recorded " + f.hash;
        }
    }
    ++m_next;
}

}  // namespace engine
