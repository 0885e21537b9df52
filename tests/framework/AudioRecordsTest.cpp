/*
 * Checks the default field values of the audio records, then who owns whom in a container tree and
 * how LoadBank behaves on a GameObject. The two helpers take base-class references, so one set of
 * checks serves each event type passed in, and the 3D helper runs the base one first. Each test
 * builds its own objects; the LoadBank test also works with Engine::World and resets it at the
 * end.
 */
#include <gtest/gtest.h>

#include "framework/audio/AudioSwitch.h"
#include "framework/audio/LoadBank.h"
#include "framework/audio/MusicRandomContainer.h"
#include "framework/audio/MusicTrack.h"
#include "framework/audio/RadurOdedurMarker.h"
#include "framework/audio/RadurOdedurTransitionExit.h"
#include "framework/audio/SoundClip.h"
#include "framework/audio/SoundRandomContainer.h"
#include "framework/audio/SoundSequenceContainer.h"
#include "framework/audio/VoiceEvent.h"
#include "framework/audio/VoiceLimiter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace {

using namespace RadurOdedur::Configs;

// Every AudioEvent default, checked on any event type.
void ExpectAudioEventDefaults(const AudioEvent& e) {
    // EXPECT rather than ASSERT lets one run report every field that differs. A failure names a
    // line in this helper, not the calling test's line.
    EXPECT_FALSE(e.IndependentEvent);
    EXPECT_EQ(e.Volume, 1.0f);
    EXPECT_EQ(e.Pitch, 1.0f);
    EXPECT_EQ(e.Pan, 0.0f);
    EXPECT_EQ(e.LowPassResonance, 1.0f);
    EXPECT_EQ(e.LowPassCutoff, 22000.0f);
    EXPECT_EQ(e.HighPassResonance, 1.0f);
    EXPECT_EQ(e.HighPassCutoff, 10.0f);
    EXPECT_EQ(e.LowPassCurve, nullptr);
    EXPECT_EQ(e.AudioMixer, "");
    // Unset is a different state from present and empty, and has_value checks just that.
    EXPECT_FALSE(e.Mappings.has_value());
    EXPECT_FALSE(e.ControlData.has_value());
    EXPECT_FALSE(e.ChildEvents.has_value());
    EXPECT_TRUE(e.ParentContainer.expired());
}

void ExpectAudioEvent3DDefaults(const AudioEvent3D& e) {
    ExpectAudioEventDefaults(e);
    EXPECT_EQ(e.MinDistance, 1.0f);
    EXPECT_EQ(e.MaxDistance, 50.0f);
    EXPECT_EQ(e.SpatialBlend, 1.0f);
    // The f suffix matters in these exact comparisons: 0.1f is not equal to the double 0.1.
    EXPECT_EQ(e.VolumeRandomRange, 0.1f);
    EXPECT_EQ(e.PitchRandomRange, 0.1f);
    EXPECT_EQ(e.Probability, 100.0f);
    EXPECT_EQ(e.VoiceLimitGlobal, 8);
    EXPECT_EQ(e.VoiceLimitPerObject, 2);
    EXPECT_EQ(e.Priority, 127);
    EXPECT_EQ(e.RollOffMode, 0);
    EXPECT_EQ(e.VoiceLimiter, nullptr);
}

TEST(AudioRecords, SoundEventsStartWithTheirDefaults) {
    // A const object with no initializer does not compile if its class leaves a plain field
    // uninitialised and has no constructor of its own.
    const SoundRandomContainer random;
    ExpectAudioEvent3DDefaults(random);
    EXPECT_TRUE(random.AvoidRepeat);
    EXPECT_TRUE(random.random);
    EXPECT_FALSE(random.loop);
    EXPECT_FALSE(random.RandomOnLoop);
    EXPECT_EQ(random.CrossFadeTime, 0.5f);

    const VoiceEvent voice;
    ExpectAudioEvent3DDefaults(voice);
    EXPECT_TRUE(voice.AvoidRepeat);
    EXPECT_EQ(voice.PlayLogic, 0);
    EXPECT_FALSE(voice.Clips.has_value());
    EXPECT_FALSE(voice.AudioSwitchReference.has_value());

    const SoundClip clip;
    ExpectAudioEvent3DDefaults(clip);
    EXPECT_FALSE(clip.Loop);
    EXPECT_EQ(clip.Clip, nullptr);
    ExpectAudioEvent3DDefaults(SoundSequenceContainer());
}

TEST(AudioRecords, MusicEventsHaveAudioEventDefaultsOnly) {
    const MusicTrack track;
    ExpectAudioEventDefaults(track);
    EXPECT_TRUE(track.UseDefaultLoopStyle);
    EXPECT_FALSE(track.Markers.has_value());
    EXPECT_FALSE(track.ExitPosition.has_value());
    // Checked while compiling, so giving MusicTrack the 3D base breaks the build rather than the
    // run.
    static_assert(!std::is_base_of_v<AudioEvent3D, MusicTrack>, "a music track has no spatial settings");
    const MusicRandomContainer container;
    ExpectAudioEventDefaults(container);
    EXPECT_TRUE(container.AvoidRepeat);
    EXPECT_EQ(container.LoopCount, 0);
}

TEST(AudioRecords, OtherAssetsAndPlainRecords) {
    const AudioSwitch audioSwitch;
    // ASSERT stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(audioSwitch.SwitchNames.has_value());  // present and empty, unlike the event lists
    EXPECT_TRUE(audioSwitch.SwitchNames->empty());
    const VoiceLimiter limiter;
    EXPECT_EQ(limiter.VoiceRemovalRule, 2);
    EXPECT_EQ(limiter.MaxVoicesLimit, 1);
    EXPECT_EQ(limiter.FadeOutTime, 0.1f);
    const RadurOdedurTransitionExit exit;
    EXPECT_FALSE(exit.Target.has_value());
    EXPECT_EQ(exit.Interval, 0.0f);
    const RadurOdedurMarker marker;
    EXPECT_EQ(marker.BarNumber, 0);
    EXPECT_EQ(marker.Tempo, 0.0f);
}

TEST(AudioRecords, ContainerTreesDoNotKeepThemselvesAlive) {
    std::weak_ptr<AudioEvent> watch;
    {
        auto parent = std::make_shared<SoundRandomContainer>();
        auto child = std::make_shared<SoundClip>();
        // The child's link to its parent must not own it: the parent already holds the child
        // through ChildEvents, and a shared_ptr here would form a cycle that keeps both alive
        // after the block, leaving watch unexpired.
        child->ParentContainer = parent;
        parent->ChildEvents = std::vector<std::shared_ptr<AudioEvent>>{child};
        watch = child;
    }
    EXPECT_TRUE(watch.expired());
}

TEST(AudioRecords, LoadBankIsAPlainComponent) {
    auto object = Engine::GameObject::Create("Audio");
    auto& bank = object->AddComponent<RadurOdedur::Components::LoadBank>();
    EXPECT_EQ(&bank.gameObject(), object.Get());
    EXPECT_EQ(object->GetComponent<RadurOdedur::Components::LoadBank>(), &bank);
    // Comes after the last use of bank, a plain reference that keeps nothing alive.
    Engine::World::Reset();
}

}  // namespace
