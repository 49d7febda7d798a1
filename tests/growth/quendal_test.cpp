#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "QuendalCall.h"

#include <gtest/gtest.h>

#include <cmath>

using growth::IQuendal;
using growth::Ref;
using growth::test::ErrorOf;
using growth::test::NewQuendal;
using growth::test::QuendalCall;

namespace {

constexpr const char *DaysMessage = ". Number of simulations days is negative or zero";
constexpr const char *KgMessage = ". Could not converge kG. Tyr another kG adjustment method";

// Marks every element the model must leave alone, or may only write on success.
void Mark(QuendalCall &c, double value)
{
    c.OutVar.Fill(value);
    for (long d = 0; d <= c.DataOutArray.UBound(2); ++d)
        for (int col = 0; col <= 34; ++col)
            if (!(col == 1 && d == 0))
                c.DataOutArray(col, d) = value;
}

bool Untouched(const QuendalCall &c, double value)
{
    for (int i = 0; i <= 7; ++i)
        if (c.OutVar(i) != value)
            return false;
    for (long d = 0; d <= c.DataOutArray.UBound(2); ++d)
        for (int col = 0; col <= 34; ++col)
            if (!(col == 1 && d == 0) && c.DataOutArray(col, d) != value)
                return false;
    return true;
}

} // namespace

TEST(QuendalContract, DayCountIsRoundedHalfToEven)
{
    auto q = NewQuendal();
    struct Case { double invar0; int lastWritten; };
    for (const Case &c : {Case{2.5, 2}, Case{3.5, 4}, Case{1.5, 2}, Case{4.4, 4}}) {
        QuendalCall call(4);
        call.InVar(0) = c.invar0;
        Mark(call, -77);
        call.Run(*q);
        EXPECT_TRUE(call.MSG.empty());
        for (int d = 0; d <= 4; ++d)
            EXPECT_EQ(call.Out(2, d) != -77, d <= c.lastWritten) << c.invar0 << " day " << d;
    }
}

TEST(QuendalContract, NoDaysGivesTheMessageAndNothingElse)
{
    auto q = NewQuendal();
    for (double invar0 : {0.4, 0.0, -3.0}) {
        QuendalCall call(3);
        call.InVar(0) = invar0;
        call.blnSettings.Dim(0, 5);   // not read after the day count
        Mark(call, -77);
        call.Run(*q);
        EXPECT_EQ(call.MSG, DaysMessage);
        EXPECT_TRUE(Untouched(call, -77));
    }
    // Messages are joined by CR LF.
    QuendalCall call(3);
    call.InVar(0) = 0;
    call.MSG = "Earlier text";
    call.Run(*q);
    EXPECT_EQ(call.MSG, std::string("Earlier text\r\n") + DaysMessage);
    call.Run(*q);
    EXPECT_EQ(call.MSG, std::string("Earlier text\r\n") + DaysMessage + "\r\n" + DaysMessage);
}

TEST(QuendalContract, MissingItemsFailBeforeAnythingIsWritten)
{
    auto q = NewQuendal();
    struct Case {
        const char *what;
        void (*spoil)(QuendalCall &);
    };
    const Case cases[] = {
        {"InVar 0 to 14", [](QuendalCall &c) { c.InVar.Dim(0, 14); c.InVar(0) = 0; }},
        {"blnSettings 0 to 9", [](QuendalCall &c) { c.blnSettings.Dim(0, 9); c.blnSettings(0) = true; }},
        {"blnSettings missing", [](QuendalCall &c) { c.blnSettings.Erase(); }},
        {"DataInArray one day short", [](QuendalCall &c) { c.DataInArray.Dim(0, 16, 0, c.days - 1); }},
        {"DataInArray one-dimensional", [](QuendalCall &c) { c.DataInArray.Dim(0, 16); }},
        {"DataInArray without column 16", [](QuendalCall &c) { c.DataInArray.Dim(0, 15, 0, c.days); }},
        {"weighings asked but missing", [](QuendalCall &c) { c.blnSettings(7) = true; }},
        {"day count beyond the arrays", [](QuendalCall &c) { c.InVar(0) = 1e9; }},
    };
    for (const Case &c : cases) {
        QuendalCall call(10);
        c.spoil(call);
        Mark(call, -77);
        call.MSG = "kept";
        EXPECT_EQ(ErrorOf([&] { call.Run(*q); }), 9) << c.what;
        EXPECT_EQ(call.MSG, "kept") << c.what;
        EXPECT_TRUE(Untouched(call, -77)) << c.what;
    }
    // A DataOutArray without column 34 is not half-written either.
    QuendalCall call(10);
    call.DataOutArray.Dim(0, 33, 0, 10);
    call.DataOutArray(1, 0) = 300;
    EXPECT_EQ(ErrorOf([&] { call.Run(*q); }), 9);
    EXPECT_EQ(call.DataOutArray(2, 0), 0.0);
}

// Faults found by calling the model from outside with arguments at their limits: each fails the call with
// its error and leaves every array and MSG as the caller passed them, in the model and in the earlier one.
TEST(QuendalContract, FaultsAtTheLimitsWriteNothing)
{
    auto q = NewQuendal();
    struct Case {
        const char *what;
        int error;
        void (*spoil)(QuendalCall &);
    };
    const Case cases[] = {
        {"DataOutArray one column short", 9, [](QuendalCall &c) { c.DataOutArray.Dim(0, 33, 0, c.days); }},
        {"DataOutArray one day short", 9, [](QuendalCall &c) { c.DataOutArray.Dim(0, 34, 0, c.days - 1); }},
        {"OutVar without item 6", 9, [](QuendalCall &c) { c.OutVar.Dim(0, 5); }},
        {"day count rounding to 2^31", 6, [](QuendalCall &c) { c.InVar(0) = 2147483647.5; }},
        {"day count beyond a whole number", 6, [](QuendalCall &c) { c.InVar(0) = 1e300; }},
    };
    for (const bool earlier : {false, true}) {
        for (const Case &c : cases) {
            QuendalCall call(10);
            c.spoil(call);
            call.OutVar.Fill(-77);
            call.DataOutArray.Fill(-77);
            call.DataOutArray(1, 0) = 300;
            call.MSG = "kept";
            const rt::DoubleArray outVar = call.OutVar, dataOut = call.DataOutArray;
            EXPECT_EQ(ErrorOf([&] {
                          if (earlier)
                              q->QuendalModel_OLD(call.InVar, call.DataInArray, call.blnSettings, call.OutVar,
                                                  call.DataOutArray, call.BWMatrix, call.MSG);
                          else
                              call.Run(*q);
                      }),
                      c.error)
                << c.what << (earlier ? " (earlier model)" : "");
            EXPECT_EQ(call.MSG, "kept") << c.what;
            for (long i = outVar.LBound(); i <= outVar.UBound(); ++i)
                EXPECT_EQ(call.OutVar(i), outVar(i)) << c.what << " OutVar " << i;
            for (long d = dataOut.LBound(2); d <= dataOut.UBound(2); ++d)
                for (long col = dataOut.LBound(1); col <= dataOut.UBound(1); ++col)
                    ASSERT_EQ(call.DataOutArray(col, d), dataOut(col, d)) << c.what << " column " << col << " day " << d;
        }
    }
}

TEST(QuendalContract, SrwDefaultColumnZeroAndItemZero)
{
    auto q = NewQuendal();
    QuendalCall reference(20);
    reference.Run(*q);
    for (double srw : {0.0, -5.0}) {
        QuendalCall call(20);
        call.InVar(8) = srw;
        for (int d = 0; d <= 20; ++d)
            call.DataOutArray(0, d) = -1;
        call.OutVar(0) = -2;
        call.Run(*q);   // BWMatrix left undimensioned: accepted without weighings
        EXPECT_EQ(call.OutVar(0), -2);
        for (int d = 0; d <= 20; ++d) {
            EXPECT_EQ(call.Out(0, d), -1);
            EXPECT_EQ(call.Out(1, d), reference.Out(1, d)) << srw << " day " << d;
        }
        EXPECT_EQ(call.OutVar(1), reference.OutVar(1));
    }
}

// Age and the Holstein, ionophore and maintenance-energy multipliers cross as Singles: a difference
// below a Single's precision changes nothing, while the implant multiplier keeps its Double.
TEST(QuendalContract, SingleItemsAreNarrowed)
{
    auto q = NewQuendal();
    QuendalCall reference(20);
    reference.InVar(1) = 12;   // the younger intake constant
    reference.Run(*q);
    struct Case { int item; double value; bool same; };
    for (const Case &c : {Case{1, 12.0000001, true}, Case{3, 1.00000001, true}, Case{4, 1.00000001, true},
                          Case{10, 1.00000001, true}, Case{2, 1.00000001, false}, Case{1, 12.000002, false}}) {
        QuendalCall call(20);
        call.InVar(1) = 12;
        call.InVar(c.item) = c.value;
        call.Run(*q);
        EXPECT_EQ(call.Out(11, 1) == reference.Out(11, 1) && call.Out(1, 20) == reference.Out(1, 20), c.same)
            << c.item << " = " << c.value;
    }
    // Beyond a Single's range the call fails with an overflow before anything is written.
    QuendalCall call(20);
    call.InVar(10) = 1e39;
    Mark(call, -77);
    EXPECT_EQ(ErrorOf([&] { call.Run(*q); }), 6);
    EXPECT_TRUE(Untouched(call, -77));
}

TEST(QuendalContract, FaultsFailTheCallWithoutResults)
{
    auto q = NewQuendal();
    struct Case {
        const char *what;
        int error;
        void (*spoil)(QuendalCall &);
    };
    const Case cases[] = {
        {"NEm 0 with predicted intake", 11, [](QuendalCall &c) { c.DataInArray(8, 3) = 0; }},
        {"FSBW 0", 11, [](QuendalCall &c) { c.InVar(9) = 0; }},
        {"m10 0", 11, [](QuendalCall &c) { c.InVar(10) = 0; }},
        {"negative weight", 5, [](QuendalCall &c) { c.DataOutArray(1, 0) = -300; }},
        {"repeated weighing day", 11, [](QuendalCall &c) {
             c.blnSettings(7) = true;
             c.BWMatrix.Dim(1, 2, 0, 2);
             c.BWMatrix(1, 0) = 0; c.BWMatrix(2, 0) = 300;
             c.BWMatrix(1, 1) = 5; c.BWMatrix(2, 1) = 305;
             c.BWMatrix(1, 2) = 5; c.BWMatrix(2, 2) = 306;
         }},
        {"overflowing multiplier", 6, [](QuendalCall &c) { c.InVar(2) = 1e308; c.InVar(3) = 1e30; }},
    };
    for (const Case &c : cases) {
        QuendalCall call(10);
        c.spoil(call);
        Mark(call, -77);
        try {
            call.Run(*q);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rt::RuntimeError &e) {
            EXPECT_EQ(e.number(), c.error) << c.what;
            EXPECT_FALSE(e.description().empty());
        }
        EXPECT_TRUE(Untouched(call, -77)) << c.what;
    }
}

TEST(QuendalDynamic, OneDay)
{
    auto q = NewQuendal();
    QuendalCall call(1);
    call.Run(*q);
    EXPECT_GT(call.Out(11, 1), 0);
    EXPECT_EQ(call.Out(11, 0), 0);
    EXPECT_NEAR(call.Out(1, 1), call.Out(1, 0) + call.Out(25, 1), 1e-12);
    EXPECT_EQ(call.Out(19, 1), call.Out(19, 0));   // LCT of the last day is that of the day before (0 here)
    EXPECT_NEAR(call.Out(33, 1), 0.2 * call.Out(11, 1), 1e-12);
    EXPECT_NEAR(call.OutVar(1), call.Out(1, 1) - call.Out(1, 0), 1e-12);
    EXPECT_NEAR(call.OutVar(6), call.Out(33, 1), 1e-12);
    EXPECT_NEAR(call.Out(30, 1), call.Out(30, 0) + call.Out(28, 1) * call.Out(29, 1), 1e-12);
}

TEST(QuendalDynamic, FixedIntake)
{
    auto q = NewQuendal();
    QuendalCall call(30);
    call.InVar(11) = 8;
    call.blnSettings(4) = true;
    call.DataInArray(3, 10) = -30;
    call.Run(*q);
    for (int d = 1; d <= 30; ++d)
        EXPECT_EQ(call.Out(11, d), 8.0);
    EXPECT_EQ(call.OutVar(4), 8.0);
    EXPECT_EQ(call.OutVar(5), 240.0);
}

// Weighings on days 0, 30 and 60 of a 90-day run: the spline is followed through the last weighing,
// which is reached, and the weight is held afterwards.
TEST(QuendalDynamic, WeighingsAreFollowedThroughTheLastOne)
{
    auto q = NewQuendal();
    QuendalCall call(90);
    call.blnSettings(7) = true;
    call.BWMatrix.Dim(1, 2, 0, 2);
    const double days[] = {0, 30, 60}, weights[] = {300, 340, 375};
    for (int k = 0; k < 3; ++k) {
        call.BWMatrix(1, k) = days[k];
        call.BWMatrix(2, k) = weights[k];
    }
    call.Run(*q);
    EXPECT_NEAR(call.Out(1, 30), 340, 1e-9);
    EXPECT_NEAR(call.Out(1, 60), 375, 1e-9);
    EXPECT_GT(call.Out(25, 60), 0);
    for (int d = 61; d <= 90; ++d) {
        EXPECT_EQ(call.Out(25, d), 0.0);
        EXPECT_EQ(call.Out(1, d), call.Out(1, 60));
    }
    EXPECT_NEAR(call.OutVar(1), 75.0 / 90, 1e-9);
    EXPECT_TRUE(call.MSG.empty());

    // A loss shows in the series, while the average daily gain is 0.
    call.BWMatrix(2, 2) = 280;
    call.Run(*q);
    EXPECT_NEAR(call.Out(1, 90), 280, 1e-9);
    EXPECT_EQ(call.OutVar(1), 0.0);
}

TEST(QuendalDynamic, KgAdjustmentOnlyWhenAsked)
{
    auto q = NewQuendal();
    // Without the adjustment a last day left empty by the caller has nothing to adjust: no message.
    QuendalCall plain(20);
    plain.SetDay(20, 0);
    plain.Run(*q);
    EXPECT_EQ(plain.MSG, "");

    // With it, the diet's NEg comes from the composition of gain and changes the gain, both ways.
    for (bool protein : {false, true}) {
        QuendalCall adjusted(20);
        adjusted.blnSettings(8) = true;
        adjusted.blnSettings(9) = protein;
        adjusted.InVar(12) = 0.5;   // kf
        adjusted.SetDay(20, 0);   // nothing to adjust on the empty last day either
        adjusted.Run(*q);
        EXPECT_EQ(adjusted.MSG, "") << protein;
        EXPECT_GT(adjusted.Out(25, 1), 0);
        EXPECT_NE(adjusted.Out(25, 1), plain.Out(25, 1)) << protein;
        EXPECT_EQ(adjusted.DataInArray(9, 0), plain.DataInArray(9, 0));   // the caller's NEg is not changed
    }
}

// A day whose adjustment does not settle in eleven passes keeps its last values and adds the message; two
// such days add it twice, joined by CR LF. Weighed gains fix the empty-body gain, so the fat share of
// retained energy swings with NEg, and kf below kp makes it overshoot.
TEST(QuendalDynamic, KgMessagesForDaysThatDoNotSettle)
{
    auto q = NewQuendal();
    QuendalCall call(2);
    call.blnSettings(7) = true;
    call.blnSettings(8) = true;
    call.InVar(12) = 0.1;
    call.InVar(13) = 0.5;
    call.BWMatrix.Dim(1, 2, 0, 1);
    call.BWMatrix(1, 0) = 0;
    call.BWMatrix(2, 0) = 300;
    call.BWMatrix(1, 1) = 2;
    call.BWMatrix(2, 1) = 302;
    call.MSG = "Before";
    call.Run(*q);
    EXPECT_EQ(call.MSG, std::string("Before\r\n") + KgMessage + "\r\n" + KgMessage);
    EXPECT_NEAR(call.Out(1, 2), 302, 1e-9);
}

// One day of a 300 kg steer's run with the kG adjustment on, by hand from the day's shrunk body weight:
//   EqSBW = SBW x 478 / 550 (BFAF 1 below 350 kg); DMI = SBW^0.75 (0.2435 NEm - 0.0466 NEm^2 - 0.1128) / NEm;
//   NEm req = SBW^0.75 x 0.072 (activity 1, BCS 5); RE = (DMI - NEm req / NEm) x NEg (no cold stress);
//   SWG = 13.91 EqSBW^-0.6837 RE^0.9116 when RE > 0; EWG = 0.956 SWG;
//   REp/RE = 1.6939 exp(-0.5573 RE / EWG) + 0.0554 (0 without a gain); kG = kp kf / ((kf - kp) REp/RE + kp);
//   the next pass takes NEg = kG x ME until it moves by less than 5 %, at most eleven passes.
// A day whose NEg as entered is 0 or below takes one pass with that NEg.
namespace {

struct KgDay {
    int passes = 0;
    double neg = 0, re = 0, swg = 0;   // of the last pass
    bool settled = true;
};

KgDay KgDayByHand(double sbw, double nem, double me, double negEntered, double kf = 0.5, double kp = 0.2)
{
    const double eqsbw = sbw * 478.0 / 550.0;
    const double dmi = std::pow(sbw, 0.75) * (0.2435 * nem - 0.0466 * nem * nem - 0.1128) / nem;
    const double forGain = dmi - std::pow(sbw, 0.75) * 0.072 / nem;
    KgDay day;
    for (double neg = negEntered;;) {
        day.neg = neg;
        day.re = forGain * neg;
        day.swg = day.re > 0 ? 13.91 * std::pow(eqsbw, -0.6837) * std::pow(day.re, 0.9116) : 0.0;
        ++day.passes;
        if (negEntered <= 0)
            return day;
        const double ewg = 0.956 * day.swg;
        const double repRe = ewg != 0 ? 1.6939 * std::exp(-0.5573 * day.re / ewg) + 0.0554 : 0.0;
        const double next = kp * kf / ((kf - kp) * repRe + kp) * me;
        if (day.passes > 10) {
            day.settled = false;
            return day;
        }
        if (0.05 * next > std::fabs(next - neg))
            return day;
        neg = next;
    }
}

} // namespace

// Three edge paths of a 20-day run with the kG adjustment on, each against the affected day and the day
// after it by hand: a gap of days fed with no energy for gain, a day at ME 0 with a positive NEg, and a
// single weighing after day 0.
TEST(QuendalDynamic, KgAndWeighingEdgeDays)
{
    auto q = NewQuendal();
    struct Row {
        const char *name;
        void (*setUp)(QuendalCall &);
        int day;                 // the affected day d: its passage to d + 1
        int passes, passesAfter; // by hand, for day d and day d + 1
        const char *msg;
        int error;
    };
    const Row rows[] = {
        {"NEg 0 on days 5 to 9", [](QuendalCall &c) { for (int d = 5; d <= 9; ++d) c.DataInArray(9, d) = 0; },
         9, 1, 2, "", 0},
        {"ME 0 on day 7", [](QuendalCall &c) { c.DataInArray(7, 7) = 0; }, 7, 11, 2, KgMessage, 0},
        {"one weighing, on day 12", [](QuendalCall &c) {
             c.blnSettings(7) = true;
             c.BWMatrix.Dim(1, 2, 0, 0);
             c.BWMatrix(1, 0) = 12;
             c.BWMatrix(2, 0) = 318;
         }, 0, 0, 0, "", 5},
    };
    for (const Row &row : rows) {
        QuendalCall call(20);
        call.blnSettings(8) = true;
        call.InVar(12) = 0.5;   // kf, far enough from the diet's own NEg that a day takes several passes
        row.setUp(call);
        Mark(call, -77);
        EXPECT_EQ(ErrorOf([&] { call.Run(*q); }), row.error) << row.name;
        if (row.error) {
            EXPECT_TRUE(Untouched(call, -77)) << row.name;
            EXPECT_EQ(call.MSG, "") << row.name;
            continue;
        }
        EXPECT_EQ(call.MSG, row.msg) << row.name;
        for (int d : {row.day, row.day + 1}) {
            const double sbw = call.Out(1, d);
            const KgDay hand = KgDayByHand(sbw, call.DataInArray(8, d), call.DataInArray(7, d), call.DataInArray(9, d));
            EXPECT_EQ(hand.passes, d == row.day ? row.passes : row.passesAfter) << row.name << " day " << d;
            EXPECT_EQ(hand.settled, hand.passes <= 10) << row.name << " day " << d;
            const double tol = 1e-9;
            EXPECT_NEAR(call.Out(16, d + 1), hand.re, tol) << row.name << " RE of day " << d;
            EXPECT_NEAR(call.Out(25, d + 1), hand.swg, tol) << row.name << " SWG of day " << d;
            EXPECT_NEAR(call.Out(1, d + 1), sbw + hand.swg, tol * sbw) << row.name << " SBW after day " << d;
            ASSERT_NE(call.Out(23, d + 1), 0.0) << row.name;   // feed for gain: REcs = NEg x feed for gain
            EXPECT_NEAR(call.Out(24, d + 1) / call.Out(23, d + 1), hand.neg, tol) << row.name << " NEg of day " << d;
        }
    }
}

TEST(QuendalDynamic, DressingShift)
{
    auto q = NewQuendal();
    QuendalCall plain(100);
    plain.Run(*q);
    QuendalCall shifted(100);
    shifted.InVar(5) = 60.5;   // day 60: halves to even
    shifted.InVar(6) = 63;
    shifted.Run(*q);
    EXPECT_NEAR(shifted.Out(26, 60), 63, 1e-9);
    const double s = 63 - plain.Out(26, 60);
    for (int d : {0, 1, 60, 100}) {
        EXPECT_NEAR(shifted.Out(26, d), plain.Out(26, d) + s, 1e-9);
        EXPECT_NEAR(shifted.Out(27, d), shifted.Out(1, d) * shifted.Out(26, d) / 100, 1e-9);
    }
    QuendalCall beyond(100);
    beyond.InVar(5) = 101;
    beyond.InVar(6) = 63;
    beyond.Run(*q);
    EXPECT_EQ(beyond.Out(26, 60), plain.Out(26, 60));
}

// A 300 kg beef steer on 2.8 Mcal ME/kg for 150 days, no environment effects. Day 0 to day 1 by hand:
//   NEm = 1.37(2.8) - 0.138(2.8^2) + 0.0105(2.8^3) - 1.12 = 1.864576
//   NEg = 1.42(2.8) - 0.174(2.8^2) + 0.0122(2.8^3) - 1.65 = 1.2296544
//   EqSBW = 300 x 478 / 550 = 260.727; BFAF = 1 (EqSBW below 350); 300^0.75 = 72.0843
//   DMI(1) = 72.0843 x (0.2435 NEm - 0.0466 NEm^2 - 0.1128) / NEm = 6.92835
//   NEm req = 72.0843 x 0.072 x 1 x (0.8 + 0.05 x 4) = 5.19007; FFM(1) = 5.19007 / NEm = 2.78351
//   RE(1) = (6.92835 - 2.78351) x NEg = 5.09671 (= REcs, no cold stress)
//   SWG(1) = 13.91 x 260.727^-0.6837 x 5.09671^0.9116 = 1.36819; SBW(1) = 301.36819
//   EWG(1) = 1.30799; FIG(1) = 0.123212 x 5.09671 / 1.30799 - 0.154129 = 0.325979
//   EBW(0) = 267.3; FAT(0) = 0.00054 EBW^2 + 0.037 EBW - 0.61 = 47.86272; FAT(1) = 48.28909
//   EBF(1) = 48.28909 x 100 / (0.891 x 301.36819) = 17.98349; YG(1) = 1.67990
TEST(QuendalProjection, SteerOnA28Diet)
{
    auto q = NewQuendal();
    QuendalCall call(150);
    call.Run(*q);
    ASSERT_EQ(call.MSG, "");
    struct Check { int column, day; double expected; };
    for (const Check &c : {Check{2, 0, 260.72727272727275}, Check{3, 0, 1.0}, Check{11, 1, 6.9283455622113355},
                           Check{15, 0, 5.190072654531069}, Check{14, 0, 4.110680758105434},
                           Check{16, 1, 5.096710859397626}, Check{17, 1, 3.4793888303274727},
                           Check{22, 1, 2.7835136001595373}, Check{24, 1, 5.096710859397626},
                           Check{25, 1, 1.3681887237273276}, Check{1, 1, 301.3681887237273},
                           Check{28, 1, 1.3079884198833251}, Check{29, 1, 0.3259791789884018},
                           Check{30, 0, 47.8627166}, Check{31, 0, 17.905991994014215},
                           Check{30, 1, 48.289093591239904}, Check{31, 1, 17.98348850286207},
                           Check{32, 1, 1.6799030398634827}, Check{26, 0, 58.26524102029309},
                           Check{8, 0, 1.0}, Check{9, 0, 1.0}, Check{6, 0, 0.0}, Check{20, 0, 0.0}})
        EXPECT_NEAR(call.Out(c.column, c.day), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)))
            << "column " << c.column << " day " << c.day;

    const double adg = call.OutVar(1);
    EXPECT_GT(adg, 1.2);
    EXPECT_LT(adg, 1.8);
    EXPECT_NEAR(call.Out(1, 150), 300 + 150 * adg, 1e-9);
    EXPECT_GT(call.Out(31, 150), call.Out(31, 0));              // fatter at the end
    EXPECT_GT(call.Out(11, 150), call.Out(11, 1));              // eats more as it grows
    EXPECT_GT(call.OutVar(4), 6.5);
    EXPECT_LT(call.OutVar(4), 10.0);
    EXPECT_NEAR(call.OutVar(3), 0.2, 1e-12);
    EXPECT_NEAR(call.OutVar(6), 0.2 * call.OutVar(5), 1e-9);
    double ffm = 0;
    for (int d = 0; d <= 150; ++d)
        ffm += call.Out(22, d);
    EXPECT_NEAR(call.OutVar(7), ffm / 151, 1e-9);
}

// The same steer in a cold month with the environment and cold-stress switches on: it eats more, needs
// more for maintenance and gains less.
TEST(QuendalProjection, SteerInAColdMonth)
{
    auto q = NewQuendal();
    QuendalCall mild(150);
    mild.Run(*q);

    QuendalCall cold(150);
    cold.blnSettings(4) = true;
    cold.blnSettings(5) = true;
    cold.blnSettings(10) = true;
    for (int d = 0; d <= 150; ++d) {
        cold.DataInArray(2, d) = 20;    // wind
        cold.DataInArray(3, d) = -15;   // Tc
        cold.DataInArray(16, d) = -12;  // Tp
        cold.DataInArray(4, d) = 70;
        cold.DataInArray(5, d) = 6;
        cold.DataInArray(6, d) = 5;     // mud
        cold.DataInArray(11, d) = 2;    // winter coat
        cold.DataInArray(12, d) = 1.5;
    }
    cold.Run(*q);
    ASSERT_EQ(cold.MSG, "");

    // Day 0 by hand: DMIAF at -15 C = 1.0433 + 0.066 + 0.0225; mud factor 0.95; TI = 9;
    // EI = (7.36 - 5.92 + 3.825) x 0.8 x 1.0 = 4.212; IN = 13.212.
    EXPECT_NEAR(cold.Out(8, 0), 1.1318, 1e-12);
    EXPECT_NEAR(cold.Out(9, 0), 0.95, 1e-12);
    EXPECT_NEAR(cold.Out(10, 0), 0.8, 1e-12);
    EXPECT_NEAR(cold.Out(34, 0), 1.0, 1e-12);
    EXPECT_NEAR(cold.Out(12, 0), 4.212, 1e-12);
    EXPECT_NEAR(cold.Out(13, 0), 9.0, 1e-12);
    EXPECT_NEAR(cold.Out(18, 0), 13.212, 1e-12);
    EXPECT_NEAR(cold.Out(11, 1), mild.Out(11, 1) * 1.1318 * 0.95, 1e-9);
    const double lct = 39 - 0.85 * cold.Out(17, 1) * 13.212;
    EXPECT_NEAR(cold.Out(19, 0), lct, 1e-9);
    EXPECT_NEAR(cold.Out(20, 0), (lct + 15) * cold.Out(14, 0) / 13.212, 1e-9);
    EXPECT_NE(cold.Out(6, 0), 0.0);

    for (int d : {0, 75, 149}) {
        EXPECT_GT(cold.Out(19, d), -15) << d;                   // below the lower critical temperature
        EXPECT_GT(cold.Out(20, d), 0) << d;
        EXPECT_GT(cold.Out(21, d), cold.Out(15, d)) << d;       // NEmcs above NEm req
        EXPECT_GT(cold.Out(22, d + 1), mild.Out(22, d + 1)) << d;
        EXPECT_LT(cold.Out(24, d + 1), cold.Out(16, d + 1)) << d;
    }
    EXPECT_EQ(cold.Out(19, 150), cold.Out(19, 149));
    EXPECT_LT(cold.OutVar(1), mild.OutVar(1));
    EXPECT_GT(cold.OutVar(1), 0.3);
    EXPECT_GT(cold.OutVar(4), mild.OutVar(4));
}

TEST(QuendalContract, LateBoundCallBehavesAsTheEarlyBoundOne)
{
    auto q = NewQuendal();
    Ref<growth::IDispatchable> dispatch;
    ASSERT_EQ(q->QueryInterface(growth::InterfaceDispatch, dispatch.out()), growth::ResultOk);
    long id = 0;
    ASSERT_EQ(dispatch->GetIDOfName("quendalmodel", id), growth::ResultOk);
    EXPECT_EQ(id, 0x60030004);
    EXPECT_EQ(dispatch->GetIDOfName("Grow", id), growth::ResultUnknownName);

    QuendalCall early(30), late(30);
    early.Run(*q);
    auto args = [](QuendalCall &c) {
        return std::vector<growth::DispatchArgument>{&c.InVar, &c.DataInArray, &c.blnSettings, &c.OutVar,
                                                     &c.DataOutArray, &c.BWMatrix, &c.MSG};
    };
    ASSERT_EQ(dispatch->Invoke(0x60030004, args(late), nullptr), growth::ResultOk);
    for (int col = 1; col <= 34; ++col)
        for (int d = 0; d <= 30; ++d)
            ASSERT_EQ(late.Out(col, d), early.Out(col, d));
    EXPECT_EQ(late.OutVar(7), early.OutVar(7));

    auto wrongType = args(late);
    wrongType[2] = &late.InVar;
    EXPECT_EQ(dispatch->Invoke(0x60030004, wrongType, nullptr), growth::ResultTypeMismatch);
    wrongType.pop_back();
    EXPECT_EQ(dispatch->Invoke(0x60030004, wrongType, nullptr), growth::ResultBadParamCount);
    EXPECT_EQ(dispatch->Invoke(0x60030005, args(late), nullptr), growth::ResultMemberNotFound);

    late.InVar.Dim(0, 14);
    late.InVar(0) = 5;
    rt::RuntimeError error(0);
    EXPECT_EQ(dispatch->Invoke(0x60030004, args(late), &error), growth::ResultException);
    EXPECT_EQ(error.number(), 9);
    EXPECT_EQ(error.description(), "Subscript out of range");
}
