#pragma once
// BattleFix64Utils: the named Fix64 values that the battle simulation and the fixed-point code share.
//
// The fields are public and writable on purpose: game code may retune them (for example `wee`, the
// smallest length FixVector2::Normalize acts on), and every later reader sees the new value.
// Fix64::LerpAngle reads `threeSix` and `angle5`, FixVector2::Normalize reads `wee`, at each call.
// They are plain process-wide variables without locks: write them on the simulation's thread.
//
// Mind the names: `pi` is the whole number 12867, not π (that is Fix64::PI).

#include "fixmath/Fix64.h"

namespace BattleSystem {

class BattleFix64Utils final {
public:
    BattleFix64Utils() = delete;

    static inline Fix64 angle1 = Fix64::FromRaw(30720);       // 7.5
    static inline Fix64 angle2 = Fix64::FromRaw(92160);       // 22.5
    static inline Fix64 angle3 = Fix64::FromRaw(153600);      // 37.5
    static inline Fix64 angle4 = Fix64::FromRaw(215040);      // 52.5
    static inline Fix64 angle5 = Fix64::FromRaw(737280);      // 180.0
    static inline Fix64 angle6 = Fix64::FromRaw(122880);      // 30.0
    static inline Fix64 roleAngle1 = Fix64::FromRaw(61440);   // 15.0
    static inline Fix64 roleAngle2 = Fix64::FromRaw(184320);  // 45.0
    static inline Fix64 half = Fix64::FromRaw(2048);          // 0.5
    static inline Fix64 wee = Fix64::FromRaw(0);              // 0.0
    static inline Fix64 negative = Fix64::FromRaw(-4096);     // -1.0
    static inline Fix64 frameDelta = Fix64::FromRaw(136);     // 0.033203125, BattleDefine::FRAME_DELTA
    static inline Fix64 five = Fix64::FromRaw(20480);         // 5.0
    static inline Fix64 threeSix = Fix64::FromRaw(1474560);   // 360.0
    static inline Fix64 gunPos = Fix64::FromRaw(34816);       // 8.5
    static inline Fix64 pi = Fix64::FromRaw(52703232);        // 12867.0, the whole number
    static inline Fix64 two = Fix64::FromRaw(8192);           // 2.0
    static inline Fix64 centi = Fix64::FromRaw(40);           // 0.009765625
    static inline Fix64 tenth = Fix64::FromRaw(409);          // 0.099853515625
    static inline Fix64 cirtPre = Fix64::FromRaw(3072);       // 0.75
    static inline Fix64 bornTime = Fix64::FromRaw(4915);      // 1.199951171875
    static inline Fix64 one = Fix64::FromRaw(4096);           // 1.0
    static inline Fix64 rate = Fix64::FromRaw(3276);          // 0.7998046875
    static inline Fix64 cArgs1 = Fix64::FromRaw(327);         // 0.079833984375
    static inline Fix64 bombingDur = Fix64::FromRaw(0);       // not set at start
};

}  // namespace BattleSystem
