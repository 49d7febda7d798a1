#pragma once
// The Williams dynamic growth model of one animal, integrated day by day. WilliamsModel is the whole run;
// the other operations are its steps and work on the instance's own state, which WilliamsModel sets up.
// Every argument is passed by reference, as the automation interface passes it.

#include "AutoArray.h"

#include <string>

namespace growth {

class Williams {
public:
    // Run-time errors of the integration driver (the other faults are the standard run-time errors).
    static constexpr int ErrStepTooSmall = 1001;
    static constexpr int ErrDayLimit = 1002;
    // The smallest integration step, in days, and the most days one run may simulate.
    static constexpr double SmallestStep = 1.0 / 8192.0;
    static constexpr long MaxSimulatedDays = 10000;
    // The most work one run may do, in steps: every attempted integration step counts one step for each
    // state variable (coefficient 6), and every day end one for each condition flag (coefficient 2) and
    // report point. A run of the six-variable model may so attempt one million integration steps, which
    // ends a call within about a second.
    static constexpr long long StepBudget = 6000000;

    Williams() = default;

    void Daily();
    void Derivs();
    void Inputs();
    void Initial();
    short Kon(double &var1, double &var2, double &ncon, double &tol);
    double Max(double &a, double &b);
    double Min(double &a, double &b);
    void Output();
    void WilliamsModel(rt::DoubleArray &Coefficients, rt::DoubleArray &vAnimal, rt::DoubleArray &vGrowth,
                       rt::DoubleArray &vOutput, rt::DoubleArray &vDataResultOutput, std::string &vResultTextOutput,
                       std::string &NumberFormat);
    void Startval();
    void Statecon();
    void Statevnt();

    // Read-only views of the instance state for callers that inspect a run.
    double Time() const { return t_; }
    double State(long i) const { return y_(i); }
    double Rate(long i) const { return dy_(i); }
    long CurrentPeriod() const { return static_cast<long>(p_); }
    double PeriodEndWeight(long p) const { return endWeight_(p); }
    double PeriodDays(long p) const { return days_(p); }
    double CumulativeEndDay(long p) const { return cumEnd_(p); }
    long SimulatedDays() const { return simulatedDays_; }
    long long StepsTaken() const { return steps_; }
    bool SecondPhase() const { return phase_ != 0; }

private:
    double EndVariable() const;
    double ReportVariable() const;
    double VariableOfKind(double kind) const;
    void IntegrateDay();
    bool Attempt(double h);
    void TakeRates(rt::DoubleArray &k, double factor);
    void CheckMemory() const;
    void Spend(long long steps);

    // Inputs.
    rt::DoubleArray c_;      // coefficients 1 to 19
    rt::DoubleArray animal_; // animal 1 to 13
    long stageUpper_ = 0;    // C1
    long flagUpper_ = 0;     // C2
    long stateUpper_ = 0;    // C6
    short reportStyle_ = 0;  // C16
    long periodsUsed_ = 0;   // N
    long periodRows_ = 0;    // rows of the period table
    long reportCount_ = 0;   // R

    // Time and step.
    double t_ = 0;
    double t0_ = 0;
    double stopFlag_ = 0;
    long simulatedDays_ = 0;
    long long steps_ = 0;    // work done by the run, against StepBudget
    double previousEnd_ = 0; // end variable at the end of the previous day

    // Period table.
    double p_ = 1;
    rt::DoubleArray kind_, endWeight_, days_, gain_, b_, c2_, cumEnd_;
    rt::DoubleArray reportPoints_;
    rt::DoubleArray pending_, condition_;

    // State and rates.
    rt::DoubleArray y_, dy_, y0_, d0_;
    rt::DoubleArray k1_, k2_, k3_, k4_, k5_, k6_, k7_, k8_, k9_, y1_;

    double fatMass_ = 0;
    double fatPercent_ = 0;
    double u_ = 0;
    double r_ = 0;
    double f_ = 0;
    double w0_ = 0;
    double k_ = 0;
    double mature_ = 0; // M
    int phase_ = 0;
    double u0_ = 0;
    double q_ = 0;

    // Sums since the last report line.
    double gainEnergy_ = 0;
    double maintenanceEnergy_ = 0;
    int n_ = 0;

    // Report.
    std::string text_;
    rt::DoubleArray result_;
    int nextRow_ = 1;
    std::string picture_;
    std::string animalText_;
};

} // namespace growth
