// The implementation side of the golden sequence: every operation through fixmath/.

#include <cstdint>
#include <string>

#include "fixmath/BattleFix64Utils.h"
#include "fixmath/Decimal.h"
#include "fixmath/Fix64.h"
#include "fixmath/FixVector2.h"
#include "fixmath/FixVector3.h"
#include "fixmath/IntVector2.h"
#include "platform/engine/Errors.h"
#include "tests/fixmath/golden/Sequence.h"
#include "tests/fixmath/reference/FixReference.h"

namespace GoldenSequence {

namespace {

using namespace BattleSystem;
namespace R = FixReference;

// Takes the raw number as it is, so raw 4096 means 1.0. The Fix64 constructor used in case 38
// instead treats its integer as a whole number and scales it.
Fix64 F(i64 raw) { return Fix64::FromRaw(raw); }
FixVector2 V2(i64 x, i64 y) { return {F(x), F(y)}; }
FixVector3 V3(i64 x, i64 y, i64 z) { return {F(x), F(y), F(z)}; }

// Writes the first two slots and leaves the others as they were.
void Fill(Outcome& o, const FixVector2& v) {
    o.v[0] = v.x.rawValue;
    o.v[1] = v.y.rawValue;
}
void Fill(Outcome& o, const FixVector3& v) {
    o.v[0] = v.x.rawValue;
    o.v[1] = v.y.rawValue;
    o.v[2] = v.z.rawValue;
}

// Stores the results of one operation in the slots of o.v. EvalRef must put the same quantity in
// the same slot for the same op number, since the outcomes are compared slot by slot. Exceptions
// pass through to RunImplementation, which turns them into an outcome.
void EvalImpl(const Inputs& in, Outcome& o) {
    const i64* r = in.r;
    const Fix64 a = F(r[0]), b = F(r[1]), c = F(r[2]);
    switch (in.op) {
        case 0: o.v[0] = (a + b).rawValue; break;
        case 1: o.v[0] = (a - b).rawValue; break;
        case 2: o.v[0] = (a * b).rawValue; break;
        case 3: o.v[0] = (a / b).rawValue; break;
        case 4: o.v[0] = (a % b).rawValue; break;
        case 5: o.v[0] = (-a).rawValue; break;
        case 6: o.v[0] = (a >> in.k).rawValue; break;
        case 7: o.v[0] = (a << in.k).rawValue; break;
        // Both operand orders are stored separately because they are separate operator calls, and
        // either could go wrong alone.
        case 8: o.v[0] = (a + in.n).rawValue; o.v[1] = (in.n + a).rawValue; break;
        case 9: o.v[0] = (in.n - a).rawValue; o.v[1] = (a - in.n).rawValue; break;
        case 10: o.v[0] = (a * in.n).rawValue; o.v[1] = (in.n * a).rawValue; break;
        case 11: o.v[0] = (in.n / a).rawValue; break;
        case 12: o.v[0] = (a / in.n).rawValue; break;
        case 13: o.v[0] = (a + in.f).rawValue; o.v[1] = (in.f + a).rawValue; break;
        case 14: o.v[0] = (in.f - a).rawValue; o.v[1] = (a - in.f).rawValue; break;
        case 15: o.v[0] = (a * in.f).rawValue; o.v[1] = (in.f * a).rawValue; break;
        case 16: o.v[0] = (in.f / a).rawValue; o.v[1] = (a / in.f).rawValue; break;
        case 17: o.v[0] = (a / in.d).rawValue; o.v[1] = (in.d / a).rawValue; break;
        case 18: o.v[0] = (in.d * a).rawValue; o.v[1] = (a * in.d).rawValue; break;
        case 19: o.v[0] = (in.d - a).rawValue; o.v[1] = (a + in.d).rawValue; o.v[2] = (in.d + a).rawValue;
                 o.v[3] = (a - in.d).rawValue; break;
        case 20:
            // Packs one comparison into each bit, so a single wrong operator changes the number.
            // With a < b, the first six bits hold != (2), < (4) and <= (16), which makes 22.
            // Shifts bind tighter than |, so the terms need no further parentheses.
            o.v[0] = (a == b) | (a != b) << 1 | (a < b) << 2 | (a > b) << 3 | (a <= b) << 4 | (a >= b) << 5 |
                     (a == in.n) << 6 | (a < in.n) << 7 | (a > in.n) << 8 | (a < in.f) << 9 | (a > in.f) << 10 |
                     (in.n == a) << 11 | (a != in.n) << 12 | (a == in.f) << 13;
            o.v[1] = a.CompareTo(b);
            break;
        case 21:
            o.v[0] = Fix64::Floor(a).rawValue;
            o.v[1] = Fix64::Ceiling(a).rawValue;
            o.v[2] = Fix64::Sign(a);
            o.v[3] = Fix64::Min(a, b).rawValue;
            break;
        case 22: o.v[0] = Fix64::Abs(a).rawValue; break;
        case 23: o.v[0] = Fix64::Clamp(a, b, c).rawValue; o.v[1] = Fix64::Clamp01(a).rawValue; break;
        case 24: o.v[0] = Fix64::Lerp(a, b, c).rawValue; break;
        case 25: o.v[0] = Fix64::LerpAngle(a, b, c).rawValue; break;
        case 26: o.v[0] = Fix64::Pow(a, in.k).rawValue; break;
        case 27: o.v[0] = Fix64::Sqrt(a).rawValue; break;
        case 28: o.v[0] = Fix64::Sqrt(a, in.k).rawValue; break;
        case 29: o.v[0] = Fix64::Sin(a).rawValue; o.v[1] = Fix64::Cos(a).rawValue; break;
        case 30: o.v[0] = Fix64::Tan(a).rawValue; break;
        case 31: o.v[0] = Fix64::Asin(a).rawValue; break;
        case 32: o.v[0] = Fix64::Atan(a).rawValue; break;
        case 33: o.v[0] = Fix64::Atan2(a, b).rawValue; break;
        // These named methods change t in place, so the second slot continues from the first: a
        // times b, then plus c.
        case 34: { Fix64 t = a; t.ride(b); o.v[0] = t.rawValue; t.add(c); o.v[1] = t.rawValue; break; }
        case 35: { Fix64 t = a; t.division(b); o.v[0] = t.rawValue; t.subtract(c); o.v[1] = t.rawValue; break; }
        case 36: { Fix64 t = a; t.remainder(b); o.v[0] = t.rawValue; t.rightShift(in.k); o.v[1] = t.rawValue; break; }
        case 37:
            o.v[0] = Bits(a.AsFloat());
            o.v[1] = a.AsInt();
            o.v[2] = static_cast<i64>(a);
            o.v[3] = Bits(static_cast<double>(a));
            break;
        case 38:
            o.v[0] = Fix64(in.f).rawValue;
            o.v[1] = Fix64(in.d).rawValue;
            o.v[2] = Fix64(in.n).rawValue;
            // An integer argument is scaled by 4096, so r[1] = 3 gives raw 12288; the reference
            // expresses this as a shift by 12.
            o.v[3] = Fix64(r[1]).rawValue;
            break;
        case 39: o.v[0] = a.GetHashCode(); break;
        case 40: {
            const Decimal dec = static_cast<Decimal>(a);
            o.v[0] = static_cast<i64>(static_cast<std::uint64_t>(dec.Coefficient()));
            // The coefficient can exceed 64 bits, so its upper part shares a slot with the scale.
            // Multiplying by 64 leaves room for the scale, which is at most 12 in the reference.
            // For 1.5 the coefficient is 15 and the scale 1, giving slots 15 and 1.
            o.v[1] = static_cast<i64>(static_cast<std::uint64_t>(dec.Coefficient() >> 64)) * 64 + dec.Scale();
            o.v[2] = dec.IsNegative();
            o.v[3] = Fix64(dec).rawValue;
            break;
        }
        case 41: {
            const FixVector2 p = V2(r[0], r[1]), q = V2(r[2], r[3]);
            const FixVector2 s = p + q, t = p - q, u = p - in.n;
            o.v[0] = Fold(s.x.rawValue, s.y.rawValue);
            o.v[1] = Fold(t.x.rawValue, t.y.rawValue);
            o.v[2] = Fold(u.x.rawValue, u.y.rawValue);
            // Equal vectors give 1 + 4 = 5 and different ones 2 + 4 = 6; comparing p with itself
            // must set the third bit in both cases.
            o.v[3] = (p == q) | (p != q) << 1 | (p == p) << 2;
            break;
        }
        case 42: {
            const FixVector2 p = V2(r[0], r[1]);
            const FixVector2 s = p * F(r[4]);
            const FixVector2 s2 = F(r[4]) * p;
            o.v[0] = s.x.rawValue;
            // The XOR is zero exactly when both operand orders give the same y.
            o.v[1] = s.y.rawValue ^ s2.y.rawValue;
            const FixVector2 t = p / F(r[5]);
            o.v[2] = t.x.rawValue;
            o.v[3] = t.y.rawValue;
            break;
        }
        case 43: {
            FixVector2 p = V2(r[0], r[1]);
            // p is carried through all four steps, so each slot depends on the steps before it and
            // their order cannot change. ride multiplies by a vector component by component, ride2
            // by a single number.
            p.ride(V2(r[2], r[3]));
            o.v[0] = p.x.rawValue ^ p.y.rawValue;
            p.ride2(F(r[4]));
            o.v[1] = p.x.rawValue ^ p.y.rawValue;
            p.division(V2(r[5], r[6]));
            o.v[2] = p.x.rawValue ^ p.y.rawValue;
            p.division(F(r[6]));
            o.v[3] = p.x.rawValue ^ p.y.rawValue;
            break;
        }
        case 44: { FixVector2 p = V2(r[0], r[1]); p.Normalize(); Fill(o, p); break; }
        // The remainder keeps the step below 2^30 raw, which is 262144 units, and keeps its sign,
        // so negative steps are covered too.
        case 45: Fill(o, FixVector2::MoveTowards(V2(r[0], r[1]), V2(r[2], r[3]), F(r[4] % (1LL << 30)))); break;
        case 46: {
            const FixVector2 p = V2(r[0], r[1]), q = V2(r[2], r[3]);
            o.v[0] = p.Dot(q).rawValue;
            o.v[1] = FixVector2::SqrMagnitude(p).rawValue;
            o.v[2] = p.DistanceSquared(q).rawValue;
            break;
        }
        case 47: {
            FixVector2 p = V2(r[0], r[1]);
            const FixVector2 q = V2(r[2], r[3]);
            o.v[0] = FixVector2::Distance(p, q).rawValue;
            // The member Distance overwrites p with p − q, which is why p is not const. The static
            // call above must therefore come first, and the next slot records the changed p.
            o.v[1] = p.Distance(q).rawValue;
            o.v[2] = p.x.rawValue ^ p.y.rawValue;
            o.v[3] = FixVector2::Magnitude(q).rawValue;
            break;
        }
        // The remainder limits the factor to between -2 and 2, which covers values inside and
        // outside the range 0 to 1.
        case 48: Fill(o, FixVector2::Lerp(V2(r[0], r[1]), V2(r[2], r[3]), F(r[4] % 8192))); break;
        case 49: o.v[0] = V2(r[0], r[1]).GetHashCode(); o.v[1] = V3(r[0], r[1], r[2]).GetHashCode(); break;
        case 50: {
            const FixVector3 p = V3(r[0], r[1], r[2]), q = V3(r[3], r[4], r[5]);
            const FixVector3 s = p + q, t = p - q, u = p * F(r[6]), w = F(r[6]) * q;
            // The comparison result flips the lowest bit, so a wrong answer from == shows up in
            // the same slot as the sums.
            o.v[0] = s.x.rawValue ^ s.y.rawValue ^ s.z.rawValue ^ (p == q);
            o.v[1] = t.x.rawValue ^ t.y.rawValue ^ t.z.rawValue ^ (p != q);
            o.v[2] = u.x.rawValue ^ u.y.rawValue ^ u.z.rawValue ^ w.x.rawValue ^ w.z.rawValue;
            const FixVector3 e = p / F(r[6]);
            o.v[3] = e.x.rawValue ^ e.y.rawValue ^ e.z.rawValue;
            break;
        }
        case 51: {
            FixVector3 p = V3(r[0], r[1], r[2]);
            const FixVector3 q = V3(r[3], r[4], r[5]);
            o.v[0] = FixVector3::Distance(p, q).rawValue;
            o.v[1] = FixVector3::Magnitude(q).rawValue;
            const FixVector3 nq = q.GetNormalized();
            o.v[2] = nq.x.rawValue ^ nq.y.rawValue ^ nq.z.rawValue;
            // Needs its own statement: within one expression the order of the call and the read of
            // p.x would be unspecified.
            const i64 measured = p.Distance(q).rawValue;  // overwrites p with p − q
            o.v[3] = measured ^ p.x.rawValue;
            break;
        }
        case 52: Fill(o, FixVector3::Lerp(V3(r[0], r[1], r[2]), V3(r[3], r[4], r[5]), F(r[6] % 8192))); break;
        case 53: Fill(o, FixVector3::Reflect(V2(r[0], r[1]), V2(r[2] % 8192, r[3] % 8192))); break;
        case 54: {
            // Keeps the low 32 bits of each input, so 4294967299 becomes 3. The reference has to
            // cut its inputs the same way.
            const IntVector2 p(static_cast<std::int32_t>(r[0]), static_cast<std::int32_t>(r[1]));
            const IntVector2 q(static_cast<std::int32_t>(r[2]), static_cast<std::int32_t>(r[3]));
            const IntVector2 s = p + q, t = p - q, u = p - in.n, w = p * in.n, e = p / in.n;
            // y passes through an unsigned type so that its sign does not spill into the half that
            // holds x: (1, -1) packs to 0x00000001FFFFFFFF.
            auto pack = [](IntVector2 v) { return static_cast<i64>(v.x) << 32 | static_cast<std::uint32_t>(v.y); };
            // The factor 7 tells the components apart: (1, 2) gives 9 but (2, 1) gives 15.
            o.v[0] = pack(s) ^ (static_cast<i64>(t.x) * 7 + t.y);
            o.v[1] = pack(u) ^ (static_cast<i64>(w.x) * 7 + w.y);
            o.v[2] = pack(e) ^ IntVector2::Distance(p, q);
            // The shift by 40 keeps just the low 24 bits of the hash, placed at the top of the
            // slot.
            o.v[3] = pack(q.GetNormalized()) ^ IntVector2::Magnitude(p) ^ (static_cast<i64>(p.GetHashCode()) << 40);
            break;
        }
        default: break;
    }
}

}  // namespace

// Runs one operation and turns the exceptions caught below into an outcome. Assigning a whole new
// Outcome drops slots filled before the throw, for example when the first division of a case
// succeeds and the second fails. RunReference does the same, so failed operations compare by kind
// and message alone.
Outcome RunImplementation(const Inputs& in) {
    Outcome o;
    try {
        EvalImpl(in, o);
    } catch (const Engine::OverflowError&) {
        // The first matching handler wins, so this one and the next must stay ahead of
        // ArithmeticError in case they derive from it.
        o = Outcome{static_cast<int>(R::ErrorKind::Overflow), {}, ""};
    } catch (const Engine::DivideByZeroError&) {
        o = Outcome{static_cast<int>(R::ErrorKind::DivideByZero), {}, ""};
    } catch (const Engine::ArithmeticError& e) {
        std::string message = e.Message();
        // Cuts whatever follows the prefix, so that the text compared and hashed does not depend
        // on how the input is printed. Other arithmetic messages are compared in full.
        if (message.rfind("Bad Asin Input:", 0) == 0) message = "Bad Asin Input:";
        o = Outcome{static_cast<int>(R::ErrorKind::Arithmetic), {}, message};
    } catch (const Engine::ArgumentError&) {
        o = Outcome{static_cast<int>(R::ErrorKind::Argument), {}, ""};
    }
    return o;
}

}  // namespace GoldenSequence
