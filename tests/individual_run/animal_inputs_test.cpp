// An animal's inputs: the row's own units and the window's, the price rules, the defaults, and the
// animals the run cannot take (their error names them) or skips (no cAFSBW).

#include "RunRows.h"

#include "individual_run/AnimalInputs.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarv;
using namespace tarv::test;

namespace {

// A metric steer as the pen's animal query gives it.
Fields MetricSteer()
{
    // Purchase 2.0 is low enough to be taken as a price per kg, so tests that leave it alone get
    // no division by 100. SalePrice is Null, which sends the sale price to the window's low Choice
    // box unless a test fills the field in.
    return {{"AnimalRecord", 7},   {"AnimalID", "S7"},     {"Metric", 1},     {"iBW", 300.0},   {"IsiBWShrunk", 0},
            {"iEBFo", Null},       {"cAFSBW", 550.0},      {"Purchase", 2.0}, {"SalePrice", Null}, {"Age", 10.0},
            {"Beef", 1},           {"Implants", 1},        {"Holstein", 0},   {"Sex", "Steer"}, {"VetMed", 15.0},
            {"Other", 25.0},       {"FreightSale", 12.0},  {"Flag1", 0},      {"oDOF", 150.0},  {"RDMI", Null}};
}

// Sets the model settings and leaves the other boxes at the defaults of RunWindowInputs. Several
// expected values below rest on those defaults, such as the age of 12 and the 22 and 380 of the
// carcass boxes.
RunWindowInputs MetricWindow()
{
    RunWindowInputs w;
    w.settings = InstalledSettings();
    return w;
}

// The returned flag together with the two outputs that ReadAnimalInputs fills by reference, so a
// test can check them in one expression.
struct Read {
    bool projected = false;
    AnimalInputs animal;
    ProjectionInputValues inputs;
};

// Errors are not caught here: a runtime error passes through to the test, which the last test
// depends on.
Read ReadOf(const Fields &row, const RunWindowInputs &window, const RunOptions &options = {})
{
    Read r;
    r.projected = ReadAnimalInputs(RecordOf(row), window, options, r.animal, r.inputs);
    return r;
}

TEST(AnimalInputs, RowAndWindowValuesBecomeMetric)
{
    // The row and window functions each change a fresh copy of the base data, and value picks the
    // one result to compare. Flags and counts would also have to come back as double.
    struct Case {
        const char *name;
        std::function<void(Fields &)> row;
        std::function<void(RunWindowInputs &)> window;
        std::function<double(const Read &)> value;
        double expected;
    };
    // The generic parameter lets the same lambda stand in for both the row and the window change.
    auto none = [](auto &) {};
    auto purchase = [](const Read &r) { return r.inputs.PurchasePrice; };
    // Row values follow the row's Metric flag and box values follow metricWindow, so many cases
    // set the two apart. Examples: 0.9 per lb / 0.4536 = 1.98413 per kg; 95 / 0.4536 = 209.436,
    // then / 100 = 2.09436; a full weight of 1000 lb * 0.4536 * 0.96 = 435.456. The desired live
    // weight gets no 0.96 factor: 1000 * 0.4536 = 453.6. A price from the row is divided by 100
    // when large (150 becomes 1.5, 10 stays).
    const Case cases[] = {
        {"metric purchase 150 per 100 kg", [](Fields &f) { f["Purchase"] = 150.0; }, none, purchase, 1.5},
        {"metric purchase 10 stays", [](Fields &f) { f["Purchase"] = 10.0; }, none, purchase, 10},
        {"no purchase price: the box, not divided", [](Fields &f) { f["Purchase"] = Null; },
         [](RunWindowInputs &w) { w.purchasePrice = "1.50"; }, purchase, 1.5},
        {"English 0.9 $/lb", [](Fields &f) { f["Metric"] = 0; f["Purchase"] = 0.9; }, none, purchase, 1.98413},
        {"English 95 per cwt: converted, then per 100", [](Fields &f) { f["Metric"] = 0; f["Purchase"] = 95.0; }, none,
         purchase, 2.09436},
        {"English box price on an English window", [](Fields &f) { f["Purchase"] = 0.0; },
         [](RunWindowInputs &w) { w.metricWindow = false; w.purchasePrice = "0.9"; }, purchase, 1.98413},
        {"English 1000 lb full", [](Fields &f) { f["Metric"] = 0; f["iBW"] = 1000.0; }, none,
         [](const Read &r) { return r.inputs.InitialSBW; }, 435.456},
        {"metric shrunk weight as it is", [](Fields &f) { f["IsiBWShrunk"] = 1; }, none,
         [](const Read &r) { return r.inputs.InitialSBW; }, 300},
        {"English AFSBW", [](Fields &f) { f["Metric"] = 0; f["cAFSBW"] = 1200.0; }, none,
         [](const Read &r) { return r.inputs.AFSBW; }, 544.32},
        {"desired live weight follows the window, not the English row", [](Fields &f) { f["Metric"] = 0; },
         [](RunWindowInputs &w) { w.desiredLiveWeight = "600"; }, [](const Read &r) { return r.inputs.DesiredSaleSBW; },
         600},
        {"desired live weight on an English window", none,
         [](RunWindowInputs &w) { w.metricWindow = false; w.desiredLiveWeight = "1000"; },
         [](const Read &r) { return r.inputs.DesiredSaleSBW; }, 453.6},
        {"carcass discounts off", none, [](RunWindowInputs &w) { w.carcassDiscounts = false; },
         [](const Read &r) { return r.inputs.UnderweightDiscount + r.inputs.OverweightDiscount; }, 0},
        {"yield grade discounts per lb on an English window", none, [](RunWindowInputs &w) { w.metricWindow = false; },
         [](const Read &r) { return r.inputs.GreaterYGDiscount; }, 22 / 0.4536},
        {"carcass weight limits on an English window", none, [](RunWindowInputs &w) { w.metricWindow = false; },
         [](const Read &r) { return r.inputs.MaxCW; }, 380 * 0.4536},
        {"age 0: the box", [](Fields &f) { f["Age"] = 0.0; }, none, [](const Read &r) { return r.inputs.AgeMonths; }, 12},
        {"age Null: the box", [](Fields &f) { f["Age"] = Null; }, none, [](const Read &r) { return r.inputs.AgeMonths; },
         12},
        {"English sale price per lb", [](Fields &f) { f["Metric"] = 0; f["SalePrice"] = 1.2; }, none,
         [](const Read &r) { return r.animal.salePrice; }, 1.2 / 0.4536},
        {"no sale price: the low Choice box", none, [](RunWindowInputs &w) { w.lowChoicePrice = "2.65"; },
         [](const Read &r) { return r.animal.salePrice; }, 2.65},
        {"no sale price, empty low Choice box", none, [](RunWindowInputs &w) { w.lowChoicePrice.clear(); },
         [](const Read &r) { return r.animal.salePrice; }, 0},
        {"no sale price, English window, text in the box", none,
         [](RunWindowInputs &w) { w.metricWindow = false; w.lowChoicePrice = "abc"; },
         [](const Read &r) { return r.animal.salePrice; }, 0},
        {"implant intake multiplier", [](Fields &f) { f["Implants"] = 0; }, none,
         [](const Read &r) { return r.inputs.ImplantDMIMultiplier; }, 0.92},
        {"Holstein intake multiplier", [](Fields &f) { f["Holstein"] = 1; }, none,
         [](const Read &r) { return r.inputs.HolsteinDMIMultiplier; }, 1.08},
        {"death-loss days rounded, halves to even", none, [](RunWindowInputs &w) { w.deathLossDays = "18.5"; },
         [](const Read &r) { return double(r.inputs.DeathLossDays); }, 18},
        {"in trucking never counts", none, none, [](const Read &r) { return r.inputs.InTruckingCost; }, 0},
        {"sale cost is the animal's freight", none, none, [](const Read &r) { return r.inputs.SaleCost; }, 12},
    };
    for (const Case &c : cases) {
        // Row and window are rebuilt for each case, so no change carries over to the next one.
        Fields row = MetricSteer();
        c.row(row);
        RunWindowInputs window = MetricWindow();
        c.window(window);
        const Read r = ReadOf(row, window);
        EXPECT_TRUE(r.projected) << c.name;
        // The tolerance leaves room for expected values written to five decimals, such as 2.09436
        // for 2.0943563.
        EXPECT_NEAR(c.value(r), c.expected, 5e-6) << c.name;
    }
}

TEST(AnimalInputs, AnimalTypeFlags)
{
    // Case does not matter and one letter is enough, but leading blanks are not trimmed: " Bull"
    // is not a bull. Beef varies as well, to show that it does not affect the bull flag.
    const struct {
        QVariant sex;
        int beef;
        bool bull;
    } cases[] = {{"bull", 1, true}, {"B", 0, true}, {"Steer", 1, false}, {"", 1, false}, {" Bull", 1, false}};
    for (const auto &c : cases) {
        Fields row = MetricSteer();
        row["Sex"] = c.sex;
        row["Beef"] = c.beef;
        const Read r = ReadOf(row, MetricWindow());
        EXPECT_EQ(r.animal.bull, c.bull) << c.sex.toString().toStdString();
        EXPECT_EQ(r.animal.beef, c.beef == 1);
        // Dairy is simply the opposite of beef; there is no separate field for it in the row.
        EXPECT_EQ(r.animal.dairy, c.beef == 0);
    }
}

TEST(AnimalInputs, InitialEbfFromTheRowOrNot)
{
    Fields row = MetricSteer();
    row["iEBFo"] = 18.5;
    EXPECT_EQ(ReadOf(row, MetricWindow()).animal.initialObservedEbf, 18.5);
    RunOptions options;
    // With this option the observed value is dropped even though the row holds 18.5.
    options.initialEbfFromEbw = true;
    EXPECT_EQ(ReadOf(row, MetricWindow(), options).animal.initialObservedEbf, 0);
    row.erase("iEBFo");   // an older database without the field
    // Run with default options, so the 0 comes from the absent column and not from the option.
    // RecordOf takes its columns from the map, so erasing the key removes the column itself, which
    // differs from a Null value.
    EXPECT_EQ(ReadOf(row, MetricWindow()).animal.initialObservedEbf, 0);
}

// A Null cAFSBW is an ordinary outcome reported by the false return, unlike the Null fields in the
// next test, which raise an error. Both unit systems are tried because an English weight also has
// to be converted.
TEST(AnimalInputs, AnimalWithoutAfsbwIsSkipped)
{
    for (const int metric : {0, 1}) {
        Fields row = MetricSteer();
        row["Metric"] = metric;
        row["cAFSBW"] = Null;
        EXPECT_FALSE(ReadOf(row, MetricWindow()).projected);
    }
}

TEST(AnimalInputs, UnusableValuesFailNamingTheAnimal)
{
    // A Null in a required field gives error 94, and text where a number is needed gives 13.
    const struct {
        const char *field;
        QVariant value;
        int error;
    } cases[] = {
        {"iBW", Null, 94}, {"IsiBWShrunk", Null, 94}, {"Beef", Null, 94}, {"Implants", Null, 94},
        {"Holstein", Null, 94}, {"Sex", Null, 94}, {"iBW", "heavy", 13},
    };
    // Each bad value is tried in metric and English rows, since the two may take different paths
    // through the conversion.
    for (const int metric : {1, 0}) {
        for (const auto &c : cases) {
            Fields row = MetricSteer();
            row["Metric"] = metric;
            row[QString::fromLatin1(c.field)] = c.value;
            // If nothing is thrown, number stays 0 and description stays empty, so the checks
            // below fail instead of passing unnoticed.
            int number = 0;
            QString description;
            try {
                ReadOf(row, MetricWindow());
            } catch (const rt::RuntimeError &e) {
                number = e.number();
                description = QString::fromStdString(e.description());
            }
            EXPECT_EQ(number, c.error) << c.field << " metric " << metric;
            // The name is put together from AnimalRecord 7 and AnimalID S7 of the base row, so
            // changing either there breaks this check.
            EXPECT_TRUE(description.contains(QLatin1String("animal 7 (S7)"))) << description.toStdString();
            // The message must also name the field, so that a user can find the bad cell in the
            // database.
            EXPECT_TRUE(description.contains(QLatin1String(c.field))) << description.toStdString();
        }
    }
    // A low Choice box that is no number, on a metric window, when the animal has no sale price.
    RunWindowInputs window = MetricWindow();
    window.lowChoicePrice = "n/a";
    // On an English window, text in this box gives a price of 0 instead, as the table in the first
    // test shows.
    EXPECT_EQ(rt::test::ErrorOf([&] { ReadOf(MetricSteer(), window); }), 13);
    Fields priced = MetricSteer();
    priced["SalePrice"] = 2.8;
    // ErrorOf gives 0 when nothing is raised: with a sale price of 2.8 in the row, the bad text in
    // the box does no harm.
    EXPECT_EQ(rt::test::ErrorOf([&] { ReadOf(priced, window); }), 0);
}

} // namespace
