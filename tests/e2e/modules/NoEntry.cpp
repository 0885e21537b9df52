// A "Game.Hotfix" module that loads but carries no entry type (a build that lost its entry).
#include "platform/hotrt/Object.h"
#include "platform/hotrt/TypeRegistrar.h"

namespace Game::Hotfix {

class LoginPanel final : public HotRuntime::Object {};

namespace {
const HotRuntime::TypeRegistrar registrar(HotRuntime::Type::Of<LoginPanel>("Game.Hotfix.LoginPanel", "Game.Hotfix"));
}  // namespace

}  // namespace Game::Hotfix
