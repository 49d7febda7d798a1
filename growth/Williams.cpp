/*
 * Simulates an animal's growth day by day until a chosen variable reaches its target, and reports
 * at chosen points. WilliamsModel copies the arguments into the instance, Inputs completes the
 * period table and the starting state, and then each day runs IntegrateDay, Statecon, Statevnt
 * when a flag is set, and Daily. These steps share the state y_, its rates dy_ and the time t_:
 * Derivs turns the state into rates, and the integrator overwrites all three with trial values.
 * The daily weight gain dy_(2) is an input to Derivs; Initial, Statevnt and Daily set it between
 * days.
 */
#include "Williams.h"

#include "RuntimeError.h"
#include "VbText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace growth {

namespace {

constexpr const char *Source = "Williams";

std::string NumberText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

// ----- Small operations -----

short Williams::Kon(double &var1, double &var2, double &ncon, double &tol)
{
    // Mode 1 compares whole parts: 12.0 and 12.9 match, 12.9 and 13.0 do not.
    if (ncon == 1.0)
        return std::trunc(var1) == std::trunc(var2) ? 1 : 0;
    // Mode 2 is an open interval: with var2 500 and tolerance 5, 495.1 matches but 495 does not. A
    // tolerance of 0 matches nothing.
    if (ncon == 2.0)
        return (var2 - tol < var1 && var1 < var2 + tol) ? 1 : 0;
    return 0;
}

// The parameters are non-const references, so callers need a named variable even for a constant,
// such as "one" and "lower" in Derivs.
double Williams::Max(double &a, double &b)
{
    return a > b ? a : b;
}

double Williams::Min(double &a, double &b)
{
    return a < b ? a : b;
}

// ----- Variables -----

double Williams::VariableOfKind(double kind) const
{
    // Time and weight are current at any moment, but the two fat values change only in Initial and
    // Statecon, so they belong to the last day end.
    if (kind == 1.0)
        return t_;
    if (kind == 2.0)
        return y_(2);
    if (kind == 3.0)
        return fatMass_;
    if (kind == 4.0)
        return fatPercent_;
    return 0.0;
}

double Williams::EndVariable() const
{
    return VariableOfKind(animal_(8));
}

double Williams::ReportVariable() const
{
    return VariableOfKind(animal_(6));
}

// ----- Period table and initial state -----

void Williams::Startval()
{
    const long p = static_cast<long>(p_);
    // A period starts at the end weight of the one before, so periods must be completed in
    // ascending order.
    const double start = p == 1 ? animal_(4) : endWeight_(p - 1);
    const double endBefore = endWeight_(p);
    double days = days_(p);

    if (kind_(p) != 1.0) {
        const double b = b_(p);
        const double c = c2_(p);
        if (endWeight_(p) == 0.0)
            endWeight_(p) = start + b * days + c * days * days;
        // Solves the quadratic weight curve for its length. From 300 to 405 with b = 1 and c =
        // 0.0005 the root is 1.1, and (1.1 - 1) / 0.001 gives 100 days.
        if (days == 0.0)
            days = rt::Div(rt::Sqr(b * b - 4.0 * c * (start - endBefore)) - b, 2.0 * c);
    } else {
        if (endWeight_(p) == 0.0)
            endWeight_(p) = start + gain_(p) * days;
        if (days == 0.0)
            days = rt::Div(endWeight_(p) - start, gain_(p));
    }
    // Periods last whole days, because flags are tested only at day ends: 66.7 becomes 66, with
    // the end weight unchanged.
    days_(p) = std::trunc(days);
    // Period end days count from the start time of the run.
    cumEnd_(p) = days_(p) + (p > 1 ? cumEnd_(p - 1) : c_(3));
}

void Williams::Inputs()
{
    for (long i = 1; i <= periodsUsed_; ++i) {
        p_ = static_cast<double>(i);
        Startval();
    }
    Initial();
}

// Order matters: weight gives the fat and the fat-free mass y_(1), these give the ratios, and w0_
// must be set before Daily tests it. Daily runs here so that a report point at the starting state
// gets its line.
void Williams::Initial()
{
    phase_ = 0;
    p_ = 1;
    q_ = 0;
    for (long i = 1; i <= stateUpper_; ++i) {
        y_(i) = 0;
        dy_(i) = 0;
    }
    for (long i = 1; i <= flagUpper_; ++i) {
        condition_(i) = 0;
        pending_(i) = 1;
    }
    y_(2) = animal_(4);
    y_(4) = y_(2);
    mature_ = 0.749 * animal_(1);

    fatMass_ = animal_(5) / 100.0 * y_(2);
    fatPercent_ = animal_(5);
    y_(1) = y_(2) - fatMass_;
    r_ = rt::Div(y_(1), mature_);
    y_(5) = rt::Div(y_(1), y_(2));

    // An even period spreads its gain over its days: 300 to 390 in 60 days is 1.5 a day. A
    // quadratic one starts at the slope b.
    if (kind_(1) == 1.0)
        dy_(2) = rt::Div(endWeight_(1) - y_(2), days_(1));
    else if (kind_(1) == 2.0)
        dy_(2) = b_(1);
    dy_(4) = dy_(2);
    // The lagged gain starts at the actual gain, so there is no lag to catch up at the start.
    y_(3) = dy_(2);

    w0_ = (1.0 - rt::Pow(r_, animal_(2) * rt::Exp(-y_(3)))) * c_(11);

    gainEnergy_ = 0;
    maintenanceEnergy_ = 0;
    n_ = 0;

    Daily();
    Derivs();
    t0_ = t_;
}

// ----- The model -----

void Williams::Derivs()
{
    const double a = animal_(1);
    r_ = rt::Div(y_(1), mature_);
    // The share y_(5) is recomputed from the masses on each call, replacing whatever the
    // integrator put there.
    y_(5) = rt::Div(y_(1), y_(2));
    u_ = rt::Div(y_(2), a);

    // Blends the constant 3 with a straight line in u_, moving smoothly from one to the other
    // around 0.6. At exactly 0.6 both weigh the same: (8.34 + 3) / 2 = 5.67.
    const double e1 = rt::Exp(-10.0 * (u_ - 0.6));
    const double e2 = rt::Exp(10.0 * (u_ - 0.6));
    const double h = rt::Div((41.9 * u_ - 16.8) * e2 + 3.0 * e1, e1 + e2);
    f_ = (1.0 - h / 100.0) * y_(2);

    double w = (1.0 - rt::Pow(r_, animal_(2) * rt::Exp(-y_(3)))) * c_(11);
    double lower = c_(12);
    w0_ = Max(w, lower);

    // A first-order lag: y_(3) follows the gain at a speed set by c_(13).
    dy_(3) = (dy_(2) - y_(3)) * c_(13);

    double g;
    if (phase_ == 0) {
        k_ = 0.001;
        g = y_(5) * w0_;
    } else {
        double one = 1.0;
        // Rises from 0.001 at u0_, where phase 1 began, to 0.003 at u_ = 1, and Min holds it
        // there.
        k_ = 0.001 + 0.002 * rt::Div(Min(u_, one) - u0_, 1.0 - u0_);
        // A provisional slope that only the next line reads; the end of the method replaces it.
        dy_(5) = rt::Div(-0.419 * dy_(2), a);
        // Fat-free gain of one day per unit of weight gain. With weight 400, share 0.8, gain 2 and
        // slope -0.001 it is (402 * 0.799 - 320) / 2 = 0.599.
        double s = rt::Div((dy_(2) + y_(2)) * (dy_(5) + y_(5)) - y_(2) * y_(5), dy_(2));
        double bigG = Max(s, lower);
        dy_(6) = (bigG - y_(6)) * c_(13);
        double lagged = y_(6);
        // Taking the smaller value lets the share fall at once but rise only as fast as the lagged
        // y_(6).
        g = Min(bigG, lagged);
    }

    // Fat-free mass gets its share of the gain plus a pull towards f_, which works even when the
    // weight stands still.
    dy_(1) = g * dy_(2) + k_ * (f_ - y_(1));
    dy_(5) = rt::Div(dy_(1) + y_(1), dy_(2) + y_(2)) - y_(1) / y_(2);
}

// ----- End of day -----

void Williams::Statecon()
{
    // The fat values must be refreshed before EndVariable, which may return one of them.
    fatMass_ = y_(2) - y_(1);
    fatPercent_ = rt::Div(fatMass_, y_(2)) * 100.0;
    double x = EndVariable();

    const long p = static_cast<long>(p_);
    double whole = 1.0, none = 0.0;
    condition_(p) = Kon(cumEnd_(p), t_, whole, none);

    // The end condition holds inside the end window, and also on the day the end variable reaches or
    // passes its target (a variable can step over a narrow window between two day ends).
    double target = animal_(9);
    double window = 2.0;
    double tolerance = animal_(10);
    const bool crossed = (previousEnd_ < target && x >= target) || (previousEnd_ > target && x <= target);
    // Written after the period's own flag, so in the last period it replaces that flag: the run
    // goes on past the planned end until the end variable meets its target.
    condition_(periodsUsed_) = (Kon(target, x, window, tolerance) == 1 || crossed) ? 1.0 : 0.0;
    previousEnd_ = x;
}

void Williams::Statevnt()
{
    const long p = static_cast<long>(p_);
    if (condition_(p) == 1.0 && p < periodsUsed_) {
        p_ = static_cast<double>(p + 1);
        const long next = p + 1;
        // Aims from the weight actually reached, so a deviation in earlier periods is made up over
        // this one.
        if (kind_(next) == 1.0)
            dy_(2) = rt::Div(endWeight_(next) - y_(2), days_(next));
        // A quadratic period measures its days from its own start.
        q_ = 0;
    }
    if (condition_(periodsUsed_) == 1.0)
        stopFlag_ = 1;
    // Clearing all flags also keeps the caller's loop over them from coming here twice on one day.
    for (long i = 1; i <= flagUpper_; ++i)
        condition_(i) = 0;
}

void Williams::Daily()
{
    const double x = ReportVariable();
    const double tolerance = animal_(7);
    for (long i = 1; i <= reportCount_; ++i) {
        // Each point is reported once, on the first day strictly inside its tolerance. The line is
        // written before today's energies are added, so today counts towards the next line.
        if (pending_(i) == 1.0 && reportPoints_(i) - tolerance < x && x < reportPoints_(i) + tolerance) {
            pending_(i) = 0;
            Output();
            gainEnergy_ = 0;
            maintenanceEnergy_ = 0;
            n_ = 0;
        }
    }

    if (t_ > 0.0) {
        ++n_;
        // Fat-free gain and the remainder, fat, each have their own energy coefficient.
        gainEnergy_ += c_(17) * c_(19) * dy_(1) + c_(18) * (dy_(2) - dy_(1));
        maintenanceEnergy_ += 0.077 * c_(14) * rt::Pow(rt::Div(y_(2), c_(15)), 0.75);
    }

    const long p = static_cast<long>(p_);
    // The time test keeps the call from Initial at time 0 from counting as a day. The rate is the
    // slope of the period's weight curve: b = 1, c = 0.0005 and day 10 give 1.01.
    if (kind_(p) == 2.0 && t_ > 0.1) {
        q_ += 1;
        dy_(2) = b_(p) + 2.0 * c2_(p) * q_;
        dy_(4) = dy_(2);
    }

    // A one-way switch within a run. Seeding y_(6) with the share that phase 0 was using gives the
    // lag a matching start.
    if (phase_ == 0 && w0_ < 0.53) {
        y_(6) = y_(5) * w0_;
        phase_ = 1;
        u0_ = rt::Div(y_(2), animal_(1));
    }
}

void Williams::Output()
{
    // A report line with no day since the previous one has no daily averages: they are 0.
    const double maintenancePerDay = n_ == 0 ? 0.0 : maintenanceEnergy_ / n_;
    const double gainPerDay = n_ == 0 ? 0.0 : gainEnergy_ / n_;
    // Item 0 is unused so that the indexes match the result columns.
    const double values[8] = {0, t_, y_(2), fatPercent_, maintenancePerDay, maintenanceEnergy_, gainPerDay,
                              gainEnergy_};

    auto number = [this](double value) { return rt::Format(rt::Str(value), picture_); };
    std::string line = animalText_;
    line += "   " + number(values[1]);
    line += "   " + number(values[2]);
    line += "   " + number(values[3]);
    line += "   " + number(values[4]);
    if (reportStyle_ == 0) {
        line += "   " + number(values[6]);
    } else {
        line += " (" + number(values[5]) + ")   " + number(values[6]) + " (" + number(values[7]) + ") ";
    }
    line += "\r\n";
    text_ += line;

    // The table takes all seven values whatever the text style. Rows cannot run out, since each
    // report point prints at most once.
    for (long column = 1; column <= 7; ++column)
        result_(nextRow_, column) = values[column];
    ++nextRow_;
}

// ----- The integration driver -----

void Williams::TakeRates(rt::DoubleArray &k, double factor)
{
    for (long i = 1; i <= stateUpper_; ++i)
        k(i) = factor * dy_(i);
}

bool Williams::Attempt(double h)
{
    // Tries one step of length h as two Runge-Kutta half steps from y0_ and d0_ at t0_. Every
    // stage is built from saved values, so a rejected try needs no undoing. When accepted, y1_,
    // k5_, k6_ and k7_ stay behind for IntegrateDay to finish the second half.
    const double H = h / 2.0;
    const double Q = h / 4.0;
    const long n = stateUpper_;

    for (long i = 1; i <= n; ++i) {
        k1_(i) = H * d0_(i);
        y_(i) = y0_(i) + k1_(i) / 2.0;
    }
    t_ = t0_ + Q;
    Derivs();
    TakeRates(k2_, H);

    for (long i = 1; i <= n; ++i)
        y_(i) = y0_(i) + (k1_(i) + k2_(i)) / 4.0;
    Derivs();
    TakeRates(k3_, H);

    for (long i = 1; i <= n; ++i)
        y_(i) = y0_(i) - k2_(i) + 2.0 * k3_(i);
    t_ = t0_ + H;
    Derivs();
    TakeRates(k4_, H);

    for (long i = 1; i <= n; ++i) {
        // The state after the first half step, from which the second one starts.
        y1_(i) = y0_(i) + (k1_(i) + 4.0 * k3_(i) + k4_(i)) / 6.0;
        y_(i) = y1_(i);
    }
    Derivs();
    TakeRates(k5_, H);

    for (long i = 1; i <= n; ++i)
        y_(i) = y1_(i) + k5_(i) / 2.0;
    t_ = t0_ + H + Q;
    Derivs();
    TakeRates(k6_, H);

    for (long i = 1; i <= n; ++i)
        y_(i) = y1_(i) + (k5_(i) + k6_(i)) / 4.0;
    Derivs();
    TakeRates(k7_, H);

    // This stage at the full step serves only the error estimate.
    for (long i = 1; i <= n; ++i)
        y_(i) = y0_(i) + (-k1_(i) - 96.0 * k2_(i) + 92.0 * k3_(i) - 121.0 * k4_(i) + 144.0 * k5_(i) + 6.0 * k6_(i) -
                          12.0 * k7_(i)) / 6.0;
    t_ = t0_ + h;
    Derivs();
    TakeRates(k9_, H);

    for (long i = 1; i <= n; ++i) {
        const double error = (-k1_(i) + 4.0 * k3_(i) + 17.0 * k4_(i) - 23.0 * k5_(i) + 4.0 * k7_(i) - k9_(i)) / 90.0;
        // Relative plus absolute tolerance: with c_(8) = 0.001, c_(9) = 0.01 and c_(10) = 1, a
        // state of 400 may be off by 0.41. One state above its limit rejects the step.
        const double tolerance = c_(10) * (c_(8) * std::fabs(y1_(i)) + c_(9));
        if (std::fabs(error) > tolerance)
            return false;
    }
    return true;
}

void Williams::Spend(long long steps)
{
    // The count runs over the whole run, so it bounds the work even when many short steps are
    // needed each day.
    steps_ += steps;
    if (steps_ > StepBudget)
        rt::Raise(ErrDayLimit,
                  "The end variable did not reach its target " + NumberText(animal_(9)) + " within the budget of " +
                      std::to_string(StepBudget) + " steps of one run (at time " + NumberText(t0_) + ").",
                  Source);
}

void Williams::IntegrateDay()
{
    // Each day starts again from the full step; a halved step stays halved for the rest of the
    // day.
    double h = c_(4);
    double sum = 0;
    // Written as a negation so that a step that is not a number fails too.
    if (!(h >= SmallestStep))
        rt::Raise(ErrStepTooSmall,
                  "The integration step at the start of each day (coefficient 4 = " + NumberText(h) +
                      ") is below the smallest step of 1/8192 day.",
                  Source);

    // The margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1 and must not
    // lead to an eleventh.
    while (!(sum > 0.999)) {
        // The rates at the step's start have to be fresh, because dy_ still holds those of an
        // earlier stage.
        Derivs();
        for (long i = 1; i <= stateUpper_; ++i) {
            y0_(i) = y_(i);
            d0_(i) = dy_(i);
        }
        for (;;) {
            const bool accepted = Attempt(h);
            // Charges at least 1, so a run without states uses up the budget as well.
            Spend(std::max(stateUpper_, 1L));
            if (accepted)
                break;
            h /= 2.0;
            if (h < SmallestStep)
                rt::Raise(ErrStepTooSmall,
                          "The integration error tolerance cannot be met: the step fell below the smallest step "
                          "of 1/8192 day at time " + NumberText(t0_) +
                              " (check the tolerance, coefficients 8 to 10).",
                          Source);
        }

        const double H = h / 2.0;
        for (long i = 1; i <= stateUpper_; ++i)
            y_(i) = y1_(i) - k6_(i) + 2.0 * k7_(i);
        // Attempt left t_ at the step's end, which this last stage needs. The rates it leaves in
        // dy_ are those Daily uses for the energies.
        Derivs();
        TakeRates(k8_, H);
        for (long i = 1; i <= stateUpper_; ++i)
            y_(i) = y1_(i) + (k5_(i) + 4.0 * k7_(i) + k8_(i)) / 6.0;
        t0_ = t_;
        sum += h;
    }

    // A state that is no longer a number ends the run as an overflow.
    rt::Finite(t_);
    for (long i = 1; i <= stateUpper_; ++i) {
        rt::Finite(y_(i));
        rt::Finite(dy_(i));
    }
}

void Williams::CheckMemory() const
{
    // The run's arrays together may hold no more than one automation array: a larger run is out of
    // memory before anything is dimensioned.
    auto extent = [](long upper) { return std::max(0.0, static_cast<double>(upper) + 1.0); };
    // Counts elements in floating point, so huge bounds cannot overflow. The factors mirror the
    // Dim calls in WilliamsModel and must change with them.
    const double elements = 8.0 * extent(reportCount_) + 7.0 * extent(periodRows_) + extent(reportCount_) +
                            4.0 * extent(stateUpper_) + 2.0 * extent(flagUpper_) + 10.0 * extent(stageUpper_);
    if (elements * sizeof(double) > rt::MaxArrayBytes)
        rt::Raise(rt::ErrOutOfMemory);
}

// The two output arguments are assigned only at the very end, so a run that raises an error leaves
// them as they were.
void Williams::WilliamsModel(rt::DoubleArray &Coefficients, rt::DoubleArray &vAnimal, rt::DoubleArray &vGrowth,
                             rt::DoubleArray &vOutput, rt::DoubleArray &vDataResultOutput,
                             std::string &vResultTextOutput, std::string &NumberFormat)
{
    // Set-up: every value and array of the instance comes from the arguments.
    text_.clear();
    result_.Erase();
    picture_ = NumberFormat;

    animal_.Dim(1, 13);
    for (long i = 1; i <= 13; ++i)
        animal_(i) = vAnimal(i);
    animalText_ = rt::CStr(animal_(3));

    c_.Dim(1, 19);
    for (long i = 1; i <= 19; ++i)
        c_(i) = Coefficients(i);
    stageUpper_ = rt::CLng(c_(1));
    flagUpper_ = rt::CLng(c_(2));
    reportStyle_ = rt::CInt(c_(16));
    t_ = c_(3);
    stopFlag_ = c_(7);
    stateUpper_ = rt::CLng(c_(6));
    periodsUsed_ = rt::CLng(animal_(11));
    periodRows_ = rt::CLng(animal_(12));
    reportCount_ = rt::CLng(animal_(13));

    CheckMemory();
    result_.Dim(0, reportCount_, 0, 7);
    for (rt::DoubleArray *column : {&kind_, &endWeight_, &days_, &gain_, &b_, &c2_, &cumEnd_})
        column->Dim(0, periodRows_);
    reportPoints_.Dim(0, reportCount_);
    for (rt::DoubleArray *vector : {&y_, &dy_, &y0_, &d0_})
        vector->Dim(0, stateUpper_);
    pending_.Dim(0, flagUpper_);
    condition_.Dim(0, flagUpper_);
    for (rt::DoubleArray *stage : {&k1_, &k2_, &k3_, &k4_, &k5_, &k6_, &k7_, &k8_, &k9_, &y1_})
        stage->Dim(0, stageUpper_);

    for (long i = 1; i <= periodRows_; ++i) {
        kind_(i) = vGrowth(i, 1);
        endWeight_(i) = vGrowth(i, 2);
        days_(i) = vGrowth(i, 3);
        gain_(i) = vGrowth(i, 4);
        b_(i) = vGrowth(i, 5);
        c2_(i) = vGrowth(i, 6);
    }
    for (long j = 1; j <= reportCount_; ++j)
        reportPoints_(j) = vOutput(j, 1);
    // Must come before Inputs, whose call to Daily may already write the first row.
    nextRow_ = 1;
    simulatedDays_ = 0;
    steps_ = 0;

    Inputs();
    // Needs the starting state, so that a crossing during the first day is noticed.
    previousEnd_ = EndVariable();

    // Days until the stop flag is set.
    do {
        IntegrateDay();
        ++simulatedDays_;
        Statecon();
        for (long i = 1; i <= flagUpper_; ++i) {
            if (condition_(i) == 1.0)
                Statevnt();
        }
        // Follows Statevnt so that a quadratic period just entered gets its first rate before the
        // next integration.
        Daily();
        Spend(static_cast<long long>(flagUpper_) + reportCount_);
        // The stop flag is tested first, so reaching the target on the last permitted day still
        // ends normally.
        if (stopFlag_ != 1.0 && simulatedDays_ >= MaxSimulatedDays)
            rt::Raise(ErrDayLimit,
                      "The end variable did not reach its target " + NumberText(animal_(9)) + " within " +
                          std::to_string(MaxSimulatedDays) + " simulated days.",
                      Source);
    } while (stopFlag_ != 1.0);

    vDataResultOutput = result_;
    vResultTextOutput = text_;
}

} // namespace growth
