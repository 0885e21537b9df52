// A module whose "Game.Hotfix.HotfixEntry" does not implement IGameEntry.
#include "platform/hotrt/TypeRegistrar.h"

namespace Game::Hotfix {

class NotAnEntry final : public HotRuntime::Object {};

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<NotAnEntry>("Game.Hotfix.HotfixEntry", "Game.Hotfix"));
}  // namespace

}  // namespace Game::Hotfix
