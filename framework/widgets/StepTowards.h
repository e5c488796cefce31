// Stepping of fades and motions: a value, or an angle the shorter way round, moved by at most one
// step towards a target. Single precision throughout; the callers' sequences depend on it.
#pragma once

namespace Pavo {

// 2 pi and pi as single-precision values.
constexpr float TWO_PI_F = 6.2831855f;
constexpr float PI_F = 3.1415927f;

// True when the value is at the target. A gap below one step lands on the target (true); a gap of
// exactly one step is still stepped (false).
bool StepTowards(float& value, float step, float target);
// As StepTowards, going the shorter way round; the angle ends in [0, 2 pi).
bool StepAngleTowards(float& angle, float step, float target);
// Into [0, 2 pi) by whole turns.
void NormalizeAngle(float& angle);

} // namespace Pavo
