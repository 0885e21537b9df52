// The reference side of the golden sequence: every operation through reference/FixReference.h,
// which shares no code with fixmath/.

#include <cstdint>
#include <string>

#include "tests/fixmath/golden/Sequence.h"
#include "tests/fixmath/reference/FixReference.h"

namespace GoldenSequence {

namespace {

namespace R = FixReference;

// Folds three components into one slot, matching the XOR chains in EvalImpl.
i64 Xor3(const R::V3& v) { return v.x ^ v.y ^ v.z; }

// Computes the expected slots for one operation directly on raw 64-bit values, where 4096 stands
// for 1.0. The slot layout and the packing must match EvalImpl exactly, and a changed operation
// needs changing on both sides.
void EvalRef(const Inputs& in, Outcome& o) {
    const i64* r = in.r;
    const i64 a = r[0], b = r[1], c = r[2];
    // These conversions run before the switch for every operation, so an error in one of them
    // would end operations that do not use the value as well.
    const i64 n = R::FromInt(in.n), f = R::FromFloating(in.f), d = R::FromFloating(in.d);
    switch (in.op) {
        case 0: o.v[0] = R::Add(a, b); break;
        case 1: o.v[0] = R::Sub(a, b); break;
        case 2: o.v[0] = R::MulRaw(a, b); break;
        case 3: o.v[0] = R::DivRaw(a, b); break;
        case 4: o.v[0] = R::Mod(a, b); break;
        case 5: o.v[0] = R::Neg(a); break;
        case 6: o.v[0] = R::Shr(a, in.k); break;
        case 7: o.v[0] = R::Shl(a, in.k); break;
        case 8: o.v[0] = R::Add(a, n); o.v[1] = R::Add(n, a); break;
        case 9: o.v[0] = R::Sub(n, a); o.v[1] = R::Sub(a, n); break;
        case 10: o.v[0] = R::MulRaw(a, n); o.v[1] = R::MulRaw(n, a); break;
        case 11: o.v[0] = R::DivRaw(n, a); break;
        case 12: o.v[0] = R::DivRaw(a, n); break;
        case 13: o.v[0] = R::Add(a, f); o.v[1] = R::Add(f, a); break;
        case 14: o.v[0] = R::Sub(f, a); o.v[1] = R::Sub(a, f); break;
        case 15: o.v[0] = R::MulRaw(a, f); o.v[1] = R::MulRaw(f, a); break;
        case 16: o.v[0] = R::DivRaw(f, a); o.v[1] = R::DivRaw(a, f); break;
        case 17: o.v[0] = R::DivRaw(a, d); o.v[1] = R::DivRaw(d, a); break;
        case 18: o.v[0] = R::MulRaw(d, a); o.v[1] = R::MulRaw(a, d); break;
        case 19: o.v[0] = R::Sub(d, a); o.v[1] = R::Add(a, d); o.v[2] = R::Add(d, a); o.v[3] = R::Sub(a, d); break;
        case 20:
            // n and f are already raw, so these are plain integer comparisons. Bits 6 and 11 hold
            // the same test here because they stand for the two operand orders of ==.
            o.v[0] = (a == b) | (a != b) << 1 | (a < b) << 2 | (a > b) << 3 | (a <= b) << 4 | (a >= b) << 5 |
                     (a == n) << 6 | (a < n) << 7 | (a > n) << 8 | (a < f) << 9 | (a > f) << 10 | (n == a) << 11 |
                     (a != n) << 12 | (a == f) << 13;
            o.v[1] = a < b ? -1 : (a > b ? 1 : 0);
            break;
        case 21: o.v[0] = R::Floor(a); o.v[1] = R::Ceiling(a); o.v[2] = R::Sign(a); o.v[3] = R::Min(a, b); break;
        case 22: o.v[0] = R::Abs(a); break;
        case 23: o.v[0] = R::Clamp(a, b, c); o.v[1] = R::Clamp01(a); break;
        case 24: o.v[0] = R::Lerp(a, b, c); break;
        // The two constants are 360 and 180 in raw form: 360 × 4096 and 180 × 4096.
        case 25: o.v[0] = R::LerpAngle(a, b, c, 1474560, 737280); break;
        case 26: o.v[0] = R::Pow(a, in.k); break;
        case 27: o.v[0] = R::Sqrt(a); break;
        case 28: o.v[0] = R::Sqrt(a, in.k); break;
        case 29: o.v[0] = R::Sin(a); o.v[1] = R::Cos(a); break;
        case 30: o.v[0] = R::Tan(a); break;
        case 31: o.v[0] = R::Asin(a); break;
        case 32: o.v[0] = R::Atan(a); break;
        case 33: o.v[0] = R::Atan2(a, b); break;
        // Reads the product back from the first slot, as the in-place methods on the other side
        // continue from their own result.
        case 34: o.v[0] = R::MulRaw(a, b); o.v[1] = R::Add(o.v[0], c); break;
        case 35: o.v[0] = R::DivRaw(a, b); o.v[1] = R::Sub(o.v[0], c); break;
        case 36: o.v[0] = R::Mod(a, b); o.v[1] = R::Shr(o.v[0], in.k); break;
        case 37:
            o.v[0] = Bits(R::ToFloat(a));
            o.v[1] = R::ToInt(a);
            o.v[2] = R::ToLong(a);
            o.v[3] = Bits(R::ToDouble(a));
            break;
        case 38: o.v[0] = f; o.v[1] = d; o.v[2] = n; o.v[3] = R::Shl(b, 12); break;
        case 39: o.v[0] = R::Hash(a); break;
        case 40: {
            // raw ÷ 4096 exactly: |raw| × 5^12 over 10^12, trailing zeros removed.
            const bool negative = a < 0;
            // Widened before negating, because the smallest 64-bit value has no positive
            // counterpart in 64 bits.
            const __int128 magnitude = negative ? -static_cast<__int128>(a) : a;
            unsigned __int128 coefficient = static_cast<unsigned __int128>(magnitude) * 244140625u;
            int scale = 12;
            // Without the scale check a zero coefficient would loop forever. It also stops whole
            // numbers losing real digits: 10.0 ends as coefficient 10 with scale 0. For 1.5, raw
            // 6144 gives 1500000000000, and eleven removed zeros leave 15 with scale 1.
            while (scale > 0 && coefficient % 10 == 0) {
                coefficient /= 10;
                --scale;
            }
            o.v[0] = static_cast<i64>(static_cast<std::uint64_t>(coefficient));
            o.v[1] = static_cast<i64>(static_cast<std::uint64_t>(coefficient >> 64)) * 64 + scale;
            o.v[2] = negative;
            o.v[3] = a;  // the round trip is exact
            break;
        }
        case 41: {
            const R::V2 s{R::Add(r[0], r[2]), R::Add(r[1], r[3])}, t{R::Sub(r[0], r[2]), R::Sub(r[1], r[3])},
                u{R::Sub(r[0], n), R::Sub(r[1], n)};
            o.v[0] = Fold(s.x, s.y);
            o.v[1] = Fold(t.x, t.y);
            o.v[2] = Fold(u.x, u.y);
            const bool equal = r[0] == r[2] && r[1] == r[3];
            // The last term is the constant answer to comparing a vector with itself.
            o.v[3] = equal | (!equal) << 1 | 1 << 2;
            break;
        }
        case 42: {
            const i64 sx = R::MulRaw(r[0], r[4]), sy = R::MulRaw(r[1], r[4]);
            o.v[0] = sx;
            // Zero by construction, standing for two operand orders that agree. The product sy
            // still has to be computed, since MulRaw can raise an error that decides the outcome.
            o.v[1] = sy ^ sy;
            o.v[2] = R::DivRaw(r[0], r[5]);
            o.v[3] = R::DivRaw(r[1], r[5]);
            break;
        }
        case 43: {
            // The in-place vector methods are modelled with PlainMul and PlainDiv, while the
            // scalar operators use MulRaw and DivRaw. The pairs are not interchangeable wherever
            // their results or errors differ.
            i64 x = R::PlainMul(r[0], r[2]), y = R::PlainMul(r[1], r[3]);
            o.v[0] = x ^ y;
            x = R::PlainMul(x, r[4]);
            y = R::PlainMul(y, r[4]);
            o.v[1] = x ^ y;
            x = R::PlainDiv(x, r[5]);
            // The vector division gives each component its own divisor; the scalar division that
            // follows uses r[6] for both.
            y = R::PlainDiv(y, r[6]);
            o.v[2] = x ^ y;
            x = R::PlainDiv(x, r[6]);
            y = R::PlainDiv(y, r[6]);
            o.v[3] = x ^ y;
            break;
        }
        case 44: {
            const R::V2 v = R::Normalize2({r[0], r[1]}, 0);
            o.v[0] = v.x;
            o.v[1] = v.y;
            break;
        }
        case 45: {
            const R::V2 v = R::MoveTowards({r[0], r[1]}, {r[2], r[3]}, r[4] % (1LL << 30));
            o.v[0] = v.x;
            o.v[1] = v.y;
            break;
        }
        case 46: {
            // The three slots take different routes: PlainMul for the dot product, SquareSum for
            // the squared length and MulRaw for the squared distance. Merging them would change
            // the expected result wherever those functions differ.
            o.v[0] = R::Add(R::PlainMul(r[0], r[2]), R::PlainMul(r[1], r[3]));
            o.v[1] = R::SquareSum(r[0], r[1]);
            const i64 dx = R::Sub(r[0], r[2]), dy = R::Sub(r[1], r[3]);
            o.v[2] = R::Add(R::MulRaw(dx, dx), R::MulRaw(dy, dy));
            break;
        }
        case 47: {
            const i64 dx = R::Sub(r[0], r[2]), dy = R::Sub(r[1], r[3]);
            o.v[0] = R::Sqrt(R::SquareSum(dx, dy));
            // The static and the member Distance must return the same number.
            o.v[1] = o.v[0];
            // Stands for the vector that the member Distance leaves behind, which holds the
            // difference.
            o.v[2] = dx ^ dy;
            o.v[3] = R::Sqrt(R::SquareSum(r[2], r[3]));
            break;
        }
        case 48: {
            const i64 t = r[4] % 8192;
            // Start plus difference times t, without clamping t. From 1.0 to 3.0 with t = 0.5, raw
            // 4096 + 4096 = 8192, which is 2.0.
            o.v[0] = R::Add(r[0], R::MulRaw(R::Sub(r[2], r[0]), t));
            o.v[1] = R::Add(r[1], R::MulRaw(R::Sub(r[3], r[1]), t));
            break;
        }
        case 49: {
            // Unsigned, so that adding the component hashes wraps modulo 2^32 instead of
            // overflowing a signed type.
            auto h = [&](int k) { return static_cast<std::uint32_t>(R::Hash(r[k])); };
            o.v[0] = static_cast<std::int32_t>(h(0) + h(1));
            o.v[1] = static_cast<std::int32_t>(h(0) + h(1) + h(2));
            break;
        }
        case 50: {
            const R::V3 p{r[0], r[1], r[2]}, q{r[3], r[4], r[5]};
            const bool equal = p.x == q.x && p.y == q.y && p.z == q.z;
            o.v[0] = Xor3({R::Add(p.x, q.x), R::Add(p.y, q.y), R::Add(p.z, q.z)}) ^ equal;
            o.v[1] = Xor3({R::Sub(p.x, q.x), R::Sub(p.y, q.y), R::Sub(p.z, q.z)}) ^ !equal;
            // The two extra terms stand for the x and z of the product with the number on the
            // left.
            o.v[2] = Xor3({R::PlainMul(p.x, r[6]), R::PlainMul(p.y, r[6]), R::PlainMul(p.z, r[6])}) ^
                     R::PlainMul(q.x, r[6]) ^ R::PlainMul(q.z, r[6]);
            o.v[3] = Xor3({R::DivRaw(p.x, r[6]), R::DivRaw(p.y, r[6]), R::DivRaw(p.z, r[6])});
            break;
        }
        case 51: {
            const R::V3 p{r[0], r[1], r[2]}, q{r[3], r[4], r[5]};
            const R::V3 diff{R::Sub(p.x, q.x), R::Sub(p.y, q.y), R::Sub(p.z, q.z)};
            o.v[0] = R::Sqrt(R::SquareSum3(diff));
            o.v[1] = R::Sqrt(R::SquareSum3(q));
            o.v[2] = Xor3(R::Normalize3(q));
            // By this point the implementation's p holds the difference, so its x is diff.x.
            o.v[3] = o.v[0] ^ diff.x;
            break;
        }
        case 52: {
            const R::V3 v = R::Lerp3({r[0], r[1], r[2]}, {r[3], r[4], r[5]}, r[6] % 8192);
            o.v[0] = v.x;
            o.v[1] = v.y;
            o.v[2] = v.z;
            break;
        }
        case 53: {
            const R::V2 v = R::Reflect({r[0], r[1]}, {r[2] % 8192, r[3] % 8192});
            o.v[0] = v.x;
            o.v[1] = v.y;
            break;
        }
        case 54: {
            // 32-bit wrapping through 64-bit arithmetic reduced modulo 2^32.
            auto w = [](i64 v) {
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
            };
            // Division by zero gives 0. The 64-bit quotient lets the smallest 32-bit value divided
            // by -1 become 2147483648 first, which w then wraps back to the same smallest value.
            auto div = [&](i64 x, i64 m) -> std::int32_t { return m == 0 ? 0 : w(x / m); };
            auto pack = [](std::int32_t x, std::int32_t y) {
                return static_cast<i64>(x) << 32 | static_cast<std::uint32_t>(y);
            };
            // Cut to 32 bits first and then widened, so the sums and products below fit in 64 bits
            // before w reduces them.
            const i64 px = static_cast<std::int32_t>(r[0]), py = static_cast<std::int32_t>(r[1]);
            const i64 qx = static_cast<std::int32_t>(r[2]), qy = static_cast<std::int32_t>(r[3]);
            const i64 m = in.n;
            const std::int32_t tx = w(px - qx), ty = w(py - qy);
            o.v[0] = pack(w(px + qx), w(py + qy)) ^ (static_cast<i64>(tx) * 7 + ty);
            const std::int32_t wx = w(px * m), wy = w(py * m);
            o.v[1] = pack(w(px - m), w(py - m)) ^ (static_cast<i64>(wx) * 7 + wy);
            // Wraps each square on its own; the sum of two is wrapped again by the callers.
            auto square = [&](i64 v) { return static_cast<i64>(w(v * v)); };
            const i64 distance = w(square(tx) + square(ty));
            o.v[2] = pack(div(px, m), div(py, m)) ^ distance;
            const std::int32_t qm = w(square(qx) + square(qy));
            // Divides just when the wrapped squared length is positive. (3, 4) becomes (0, 0),
            // while a zero vector or one whose squared length wrapped negative keeps its
            // components.
            const std::int32_t nx = qm > 0 ? div(qx, qm) : static_cast<std::int32_t>(qx);
            const std::int32_t ny = qm > 0 ? div(qy, qm) : static_cast<std::int32_t>(qy);
            // The 32-bit magnitude is sign-extended for the XOR, so a negative one also flips the
            // upper half. The hash is the wrapped sum of the components.
            o.v[3] = pack(nx, ny) ^ w(square(px) + square(py)) ^ (static_cast<i64>(w(px + py)) << 40);
            break;
        }
        default: break;
    }
}

}  // namespace

// Counterpart of RunImplementation: one handler is enough because RefError carries its own kind.
Outcome RunReference(const Inputs& in) {
    Outcome o;
    try {
        EvalRef(in, o);
    } catch (const R::RefError& e) {
        // The message is kept for arithmetic errors alone, since the other side leaves it empty
        // for the remaining kinds.
        o = Outcome{static_cast<int>(e.kind), {}, e.kind == R::ErrorKind::Arithmetic ? e.message : ""};
    }
    return o;
}

}  // namespace GoldenSequence
