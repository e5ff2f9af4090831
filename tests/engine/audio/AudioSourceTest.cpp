// Sound sources with and without a device, clips through Resources, the master volume.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/platform/HeadlessDriver.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// A mono clip of `seconds` at 1000 Hz sample rate.
std::shared_ptr<AudioClip> Clip(float seconds) {
    // At 1000 samples per second the sample count is the length in milliseconds: Clip(0.5f) holds
    // 500 samples. Each has the value 1000, so the clip isn't silence.
    PcmData pcm;
    pcm.channels = 1;
    pcm.frequency = 1000;
    pcm.samples.assign(static_cast<size_t>(seconds * 1000.0f), 1000);
    return AudioClip::Create("test", std::move(pcm));
}

// Runs without a device: headless runs never open one.
class SilentAudio : public ::testing::Test {
protected:
    // The device is shared by the whole process, so one left open by an earlier test is closed
    // here.
    void SetUp() override { AudioDevice::Close(); }
    Engine engine;
    // Declared after engine, which it refers to, so it is built later and destroyed first.
    HeadlessDriver driver{engine, 0.1};  // 0.1 s per frame
    // The component is added before it has a clip, so playOnAwake, on by default, has nothing to
    // start before the flag is set here.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool playOnAwake = false) {
        GameObject* go = GameObject::Create("Speaker");
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clip = std::move(clip);
        return s;
    }
};

TEST_F(SilentAudio, APlayedClipRunsForItsLengthScaledByPitch) {
    struct Case {
        const char* what;
        float pitch;
        bool loop;
        int framesPlaying;  // frames of 0.1 s after which isPlaying still holds
        bool playingAfter;  // after one more second
    };
    // The first check falls one frame before the end, which avoids depending on rounding at the
    // exact boundary. At pitch 1, 9 frames cover 0.9 s of the 1 s clip; at pitch 2, 4 frames cover
    // 0.8 s. The looping clip runs 3 s, three times its length.
    const Case cases[] = {
        {"1 s at pitch 1 ends after 10 frames", 1.0f, false, 9, false},
        {"pitch 2 plays twice as fast", 2.0f, false, 4, false},
        {"a looping clip keeps playing", 1.0f, true, 30, true},
    };
    for (const Case& c : cases) {
        AudioSource* s = Source(Clip(1.0f));
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->Play();
        EXPECT_TRUE(s->isPlaying()) << c.what;
        driver.RunFrames(c.framesPlaying);
        EXPECT_TRUE(s->isPlaying()) << c.what;
        driver.RunFrames(10);
        EXPECT_EQ(s->isPlaying(), c.playingAfter) << c.what;
    }
}

TEST_F(SilentAudio, PlayRestartsStopStopsAndNoClipPlaysNothing) {
    AudioSource* s = Source(Clip(1.0f));
    s->Play();
    // Six frames are 0.6 s, past the 0.5 s checked next but short of the clip's end.
    driver.RunFrames(6);
    EXPECT_GT(s->time(), 0.5f);
    s->Play();  // from the start again
    EXPECT_EQ(s->time(), 0.0f);
    // These six frames tell a restart from a continued play: from the start the clip is at 0.6 s
    // and still sounding, while without the restart it would have reached 1.2 s and ended.
    driver.RunFrames(6);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    AudioSource* empty = Source(nullptr);
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    driver.RunFrames(2);
}

TEST_F(SilentAudio, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    AudioSource* s = Source(nullptr);  // the clip is set after AddComponent: nothing to play yet
    EXPECT_FALSE(s->isPlaying());
    GameObject* go = GameObject::Create("Ambience");
    // Inactive while the component is added, so the clip and the loop flag are in place before the
    // source is first enabled.
    go->SetActive(false);
    auto* ambience = go->AddComponent<AudioSource>();
    ambience->clip = Clip(1.0f);
    ambience->loop = true;
    go->SetActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(ambience->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(ambience->isPlaying());
}

TEST(AudioDevice, AMissingDeviceLogsOneWarningAndTheGameRunsSilent) {
    AudioDevice::Close();
    LogCapture log;
    EXPECT_FALSE(AudioDevice::Open("no such sound card"));
    EXPECT_FALSE(AudioDevice::Open("no such sound card"));
    // Two failed opens share one warning, so trying again doesn't flood the log.
    EXPECT_EQ(log.CountAt(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No audio device: the game runs silent"));
    EXPECT_FALSE(AudioDevice::available());
    // 0 is OpenAL's name for no buffer; a clip can still be created without a device.
    EXPECT_EQ(Clip(0.5f)->alBuffer(), 0u);
}

// With the null back end (ALSOFT_DRIVERS=null, set for every CTest test) a device opens and
// sources really play.
TEST(AudioDevice, SourcesPlayOnARealDeviceAndTheListenerVolumeIsApplied) {
    Engine engine;
    HeadlessDriver driver(engine);
    InstallAudio(engine, /*openDevice=*/true);
    if (!AudioDevice::available()) GTEST_SKIP() << "no OpenAL device on this machine";
    GameObject* go = GameObject::Create("Speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Clip(2.0f);
    s->volume = 3.0f;  // clamped to 1 on the device
    s->pitch = 0.0f;   // held at the smallest pitch instead of failing
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    AudioListener::volume = 1.7f;
    // The listener volume reaches the device during a frame, so each change needs a RunFrame
    // before it is read back.
    driver.RunFrame();
    ALfloat listener = 0;
    // Reads the gain that OpenAL itself holds, not the engine's static. The 1.7 set above arrives
    // as 1, and the 0.4 set later passes unchanged.
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 1.0f);
    AudioListener::volume = 0.4f;
    driver.RunFrame();
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.4f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // The volume is static and would carry over into later tests.
    AudioListener::volume = 1.0f;
    // OpenAL sources belong to a context, so the objects go before the device is closed. s must
    // not be used after this.
    engine.DestroyAllObjects();
    AudioDevice::Close();
}

class ClipResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture out of each other's
        // directories.
        dir = std::filesystem::temp_directory_path() /
              ("rb-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "Audio");
        Resources::SetContentDir(dir);
        InstallAudio(engine, /*openDevice=*/false);
    }
    void TearDown() override {
        // The content directory is process-wide state, so it is reset before the directory it
        // points to is deleted.
        Resources::ResetForTests();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes as given, and the temporary stream closes at once, so the
        // file is complete before it is loaded.
        std::ofstream(dir / "Audio" / (name + ".wav"), std::ios::binary) << bytes;
    }
    Engine engine;
    std::filesystem::path dir;
};

TEST_F(ClipResources, LoadsWavByPathAndReportsBadOrMissingFiles) {
    // 8 kHz mono 16-bit, four samples
    std::string wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x08\0\0\0"
                    "\x01\0\x02\0\x03\0\x04\0",
                    52);
    // The length 52 is passed because the literal contains zero bytes and would otherwise end at
    // the first one. It is a 44-byte header plus four samples of 2 bytes.
    Write("click", wav);
    // Has a valid RIFF/WAVE signature but just four bytes after it, too few for a chunk header, so
    // the reported fault is the missing fmt chunk.
    Write("broken", "RIFF....WAVEjunk");
    LogCapture log;
    std::shared_ptr<AudioClip> click = Resources::Load<AudioClip>("Audio/click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->name(), "Audio/click");
    EXPECT_EQ(click->samples(), 4);
    EXPECT_EQ(click->frequency(), 8000);
    // 4 samples / 8000 Hz = 0.0005 s.
    EXPECT_FLOAT_EQ(click->length(), 0.0005f);

    EXPECT_EQ(Resources::Load<AudioClip>("Audio/broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.wav: no fmt chunk"));
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/none"), nullptr);
}

}  // namespace
}  // namespace engine
