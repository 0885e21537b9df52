/*
 * Logs the module's version as the host drives the entry, and registers the entry type during
 * loading so the host can find it by name.
 */
#include "samples/hotfix/HotfixEntry.h"

#include "platform/engine/Log.h"
#include "platform/hotrt/TypeRegistrar.h"

#ifndef TARMAC_HOTFIX_SAMPLE_VERSION
#define TARMAC_HOTFIX_SAMPLE_VERSION "1"
#endif

namespace Game::Hotfix {

// Initialised before the registrar below, since static objects in one source file are built from
// top to bottom.
const std::string HotfixEntry::Version = TARMAC_HOTFIX_SAMPLE_VERSION;

void HotfixEntry::Initialize() { Engine::Log::Info("[HotfixEntry] Initialize " + Version); }

Engine::Routine HotfixEntry::RunStartupRoutine() {
    Engine::Log::Info("[HotfixEntry] RunStartupRoutine " + Version);
    // The "done" line is logged only after the routine is resumed from this wait.
    co_await Engine::NextFrame{};
    Engine::Log::Info("[HotfixEntry] RunStartupRoutine done " + Version);
}

void HotfixEntry::AfterSceneLoad() { Engine::Log::Info("[HotfixEntry] AfterSceneLoad " + Version); }

namespace {

// Runs while the module loads: the host finds the entry as "Game.Hotfix.HotfixEntry, Game.Hotfix".
const HotRuntime::TypeRegistrar registrar(
    HotRuntime::Type::Of<HotfixEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix")
        .AddStaticField("Version", [] { return HotRuntime::Value(HotfixEntry::Version); }));

}  // namespace

}  // namespace Game::Hotfix
