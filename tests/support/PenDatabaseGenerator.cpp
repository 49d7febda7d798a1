/*
 * Fills a new database file with made-up pens, owners, diets, feeds, animals and weighings,
 * computed from running numbers without a random source, so the same shape gives the same rows.
 * GeneratePenDatabase creates the file from the template and writes the rows in one transaction,
 * through a helper that throws when a statement fails. Animal values are made in metric units and
 * converted as an English record is written. A failure after the file was created removes it,
 * hands back the reason and leaves the caller's counts untouched.
 */
#include "PenDatabaseGenerator.h"

#include "Database.h"
#include "individual_db/DatabaseFiles.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace tarv::test {
namespace {

// A weight in kg is divided by this to give lb; a price per kg is multiplied by it to give the
// price per lb.
constexpr double KgPerLb = 0.4536;
constexpr double CmPerIn = 2.54;
constexpr double Cm2PerIn2 = 6.4516;
constexpr int OwnerCount = 5;

struct DietKind {
    const char *name;
    double me;          // Mcal/kg DM
    double dietCost;    // $/kg DM
    bool ionophore;
    // The three shares of a diet add up to 1, so its feeds together make up the whole as-fed
    // amount.
    double hay, corn, supplement;   // shares of the as-fed amount
};
constexpr DietKind Grower{"Grower", 2.60, 0.22, false, 0.50, 0.40, 0.10};
constexpr DietKind StepUp{"Step-up", 2.80, 0.25, false, 0.30, 0.60, 0.10};
constexpr DietKind Finisher{"Finisher", 3.05, 0.28, true, 0.10, 0.80, 0.10};

// Feeds of every diet: dry matter % and price $/kg as fed.
constexpr struct {
    const char *name;
    double dmPct;
    double price;
} Feeds[] = {{"Grass hay", 88, 0.12}, {"Cracked corn", 86, 0.20}, {"Protein supplement", 90, 0.45}};

// As-fed intake of one head a day, kg.
constexpr double AsFedPerHeadDay = 10.5;

// Halves go away from zero. With one decimal, 260 kg / 0.4536 = 573.19 becomes 573.2.
double Round(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The diets of a pen: their kind and first day (days from the animals' first day).
struct DietPlan {
    const DietKind *kind;
    int start;
};
// A count outside 1 to 3 is taken as the nearest of them. Starts are cut to whole days and rise
// from day 0: with 125 days, two diets begin on days 0 and 50, three on days 0, 37 and 62.
std::vector<DietPlan> PlanDiets(int count, int days)
{
    count = std::clamp(count, 1, 3);
    if (count == 1)
        return {{&Finisher, 0}};
    if (count == 2)
        return {{&Grower, 0}, {&Finisher, int(days * 0.4)}};
    return {{&Grower, 0}, {&StepUp, int(days * 0.3)}, {&Finisher, int(days * 0.5)}};
}

// Returns false in every case, so that a caller can set the reason and leave in one statement;
// error may be null.
bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool GeneratePenDatabase(const QString &path, const PenDatabaseShape &shape, GeneratedCounts *counts, QString *error)
{
    db::Error e;
    if (!CreateDatabaseFromTemplate(path, &e))
        return Fail(error, e.description);
    const QDate first = QDate::fromString(shape.firstDay, Qt::ISODate);
    if (!first.isValid()) {
        // The template copy exists by now, so each failure from here on has to remove it.
        QFile::remove(path);
        return Fail(error, QStringLiteral("The first day is not a date: ") + shape.firstDay);
    }
    auto day = [&first](int offset) { return first.addDays(offset).toString(Qt::ISODate); };

    GeneratedCounts made;
    // Set only after COMMIT went through; it decides below whether the file stays.
    bool filled = false;
    {
        // The connection's scope ends with this block, before a file that was not filled is
        // removed.
        auto c = db::Connection::Open(path, &e);
        if (!c) {
            QFile::remove(path);
            return Fail(error, e.description);
        }
        // A failed statement becomes an exception, so one handler ends the filling from whatever
        // loop it came. The reason stays in e, which is read after the block.
        auto run = [&](const QString &sql, const db::Params &params) {
            if (!c->Execute(sql, params, &e))
                throw e;
        };
        // The pen's number is written as both PenRecord and PenID; the diets refer to the first,
        // the animals to the second.
        const QString insertPen = QStringLiteral(
            "INSERT INTO Pen (PenRecord, PenID, PenName, Location, Capacity) VALUES (:pen, :pen, :name, :location, :capacity)");
        const QString insertOwner = QStringLiteral("INSERT INTO Owner (OwnerRecord, OwnerName) VALUES (:owner, :name)");
        const QString insertDiet = QStringLiteral(
            "INSERT INTO Diet (DietRecord, PenRecord, iDate, Days, Animals, Metric, Me, BCS, Activity, HideCode, Ionophore, "
            "RDMI, DietCost) VALUES (:diet, :pen, :date, :days, :animals, 1, :me, 5, 1, 1, :ionophore, 100, :cost)");
        const QString insertFeed = QStringLiteral(
            "INSERT INTO Feed (DietRecord, FeedName, DMPct, Price, AsFed) VALUES (:diet, :name, :dm, :price, :asFed)");
        const QString insertAnimal = QStringLiteral(
            "INSERT INTO Animal (AnimalRecord, AnimalID, PenID, OwnerRecord, Sex, Metric, iDate, iBW, IsiBWShrunk, Age, "
            "Beef, Implants, Holstein, Purchase, VetMed, Other, FreightSale, Flag1, oDOF, HipHeight, LMA, BackFat, "
            "Marbling, FinalBW, IsFinalBWShrunk, HCW, cAFSBW) VALUES (:animal, :id, :pen, :owner, :sex, :metric, :date, "
            ":iBW, 0, :age, 1, :implants, 0, :purchase, :vetMed, 8, 15, 0, :dof, :hip, :lma, :backFat, :marbling, "
            ":finalBW, 0, :hcw, :afsbw)");
        const QString insertPeriod = QStringLiteral(
            "INSERT INTO Period (AnimalRecord, PerDate, PerBW, IspBWShrunk, Metric, oADG, oDMI) "
            "VALUES (:animal, :date, :bw, 0, :metric, :adg, :dmi)");
        try {
            run(QStringLiteral("BEGIN"), {});
            for (int o = 1; o <= OwnerCount; ++o) {
                run(insertOwner, {{QStringLiteral("owner"), o}, {QStringLiteral("name"), QStringLiteral("Owner %1").arg(o)}});
                ++made.owners;
            }
            const std::vector<DietPlan> plan = PlanDiets(shape.dietsPerPen, shape.daysOnFeed);
            // Both numbers run on across the pens, so record numbers stay unique in the whole
            // file.
            int dietRecord = 0, animalRecord = 0;
            for (int p = 1; p <= shape.pens; ++p) {
                run(insertPen, {{QStringLiteral("pen"), p},
                                {QStringLiteral("name"), QStringLiteral("Pen %1").arg(p)},
                                {QStringLiteral("location"), QStringLiteral("Yard %1").arg(QChar(u'A' + (p - 1) % 3))},
                                {QStringLiteral("capacity"), shape.animalsPerPen}});
                ++made.pens;
                // With 125 days on feed and three diets the lengths are 37, 25 and 64 days: 126
                // together, since day 0 and day 125 are both fed.
                for (size_t d = 0; d < plan.size(); ++d) {
                    const DietKind &kind = *plan[d].kind;
                    const int start = plan[d].start;
                    // The last diet is fed to the last day on feed.
                    const int days = (d + 1 < plan.size() ? plan[d + 1].start : shape.daysOnFeed + 1) - start;
                    // The number is counted up here, and the feeds below use it to refer to this
                    // diet.
                    run(insertDiet, {{QStringLiteral("diet"), ++dietRecord},
                                     {QStringLiteral("pen"), p},
                                     {QStringLiteral("date"), day(start)},
                                     {QStringLiteral("days"), days},
                                     {QStringLiteral("animals"), shape.animalsPerPen},
                                     {QStringLiteral("me"), kind.me},
                                     {QStringLiteral("ionophore"), kind.ionophore ? 1 : 0},
                                     {QStringLiteral("cost"), kind.dietCost}});
                    ++made.diets;
                    // In the order of Feeds, as the loop below takes share and feed by the same
                    // index.
                    const double shares[] = {kind.hay, kind.corn, kind.supplement};
                    for (size_t f = 0; f < std::size(Feeds); ++f) {
                        // The whole pen's amount over the whole diet: 10 animals for 37 days at
                        // 10.5 kg and a share of 0.50 give 1942.5 kg.
                        const double asFed = Round(shape.animalsPerPen * days * AsFedPerHeadDay * shares[f], 1);
                        run(insertFeed, {{QStringLiteral("diet"), dietRecord},
                                         {QStringLiteral("name"), QString::fromLatin1(Feeds[f].name)},
                                         {QStringLiteral("dm"), Feeds[f].dmPct},
                                         {QStringLiteral("price"), Feeds[f].price},
                                         {QStringLiteral("asFed"), asFed}});
                        ++made.feeds;
                    }
                }
                for (int a = 0; a < shape.animalsPerPen; ++a) {
                    // Counted from 0 across the pens, while the record number is k + 1. The values
                    // below vary by remainders of k, so an animal differs from its neighbours yet
                    // comes out the same in each run.
                    const int k = animalRecord++;
                    // Counted within the pen: with englishEvery 4, its animals 4, 8, 12 and so on
                    // get English records. Zero or less makes every record metric.
                    const bool metric = shape.englishEvery <= 0 || (a + 1) % shape.englishEvery != 0;
                    static const char *const sexes[] = {"Steer", "Heifer", "Bull", "Steer"};
                    const QString sex = QString::fromLatin1(sexes[k % 4]);
                    // Must name the place of "Heifer" in sexes, since the lower weights and gain
                    // below depend on it.
                    const bool heifer = k % 4 == 1;
                    // Metric values first; an English record gets them in lb, in, in2 and $/lb.
                    const double iBW = 260 + (k * 37) % 90 - (heifer ? 20 : 0);
                    // The multipliers 37, 11 and 7 share no factor with 90, 80 and 60, so each
                    // remainder runs through its full range before it repeats. For k = 5, a
                    // heifer, the start weight is 260 + 5 - 20 = 245 kg, the final weight 560 + 55
                    // - 60 = 555 kg and hcw 330 + 35 - 30 = 335 kg.
                    const double finalBW = 560 + (k * 11) % 80 - (heifer ? 60 : 0);
                    const double hcw = 330 + (k * 7) % 60 - (heifer ? 30 : 0);
                    const double adg = 1.35 + (k % 7) * 0.05 - (heifer ? 0.15 : 0);
                    const double purchase = 2.10 + (k % 10) * 0.02;
                    const double hip = 122 + k % 12, lma = 78 + k % 10, backFat = 0.9 + (k % 6) * 0.1;
                    // For weights in kg only; prices, lengths and areas need other factors and are
                    // converted where they are written.
                    auto weight = [metric](double kg) { return metric ? kg : Round(kg / KgPerLb, 1); };
                    // The price per weight goes the other way from a weight: 2.10 $/kg becomes
                    // 0.9526 $/lb. Age, vetMed and marbling are the same numbers in both kinds of
                    // record. The afsbw value is 96 % of the final weight, taken after that weight
                    // was converted. Owners change from animal to animal, so a pen of several
                    // animals has several owners.
                    run(insertAnimal, {{QStringLiteral("animal"), k + 1},
                                       {QStringLiteral("id"), QStringLiteral("P%1-%2").arg(p).arg(a + 1, 3, 10, QLatin1Char('0'))},
                                       {QStringLiteral("pen"), p},
                                       {QStringLiteral("owner"), 1 + k % OwnerCount},
                                       {QStringLiteral("sex"), sex},
                                       {QStringLiteral("metric"), metric ? 1 : 0},
                                       {QStringLiteral("date"), day(0)},
                                       {QStringLiteral("iBW"), weight(iBW)},
                                       {QStringLiteral("age"), 10 + k % 5},
                                       {QStringLiteral("implants"), k % 2 == 0 ? 1 : 0},
                                       {QStringLiteral("purchase"), metric ? purchase : Round(purchase * KgPerLb, 4)},
                                       {QStringLiteral("vetMed"), 12 + k % 4},
                                       {QStringLiteral("dof"), shape.daysOnFeed},
                                       {QStringLiteral("hip"), metric ? hip : Round(hip / CmPerIn, 1)},
                                       {QStringLiteral("lma"), metric ? lma : Round(lma / Cm2PerIn2, 2)},
                                       {QStringLiteral("backFat"), metric ? backFat : Round(backFat / CmPerIn, 2)},
                                       {QStringLiteral("marbling"), 380 + (k * 13) % 160},
                                       {QStringLiteral("finalBW"), weight(finalBW)},
                                       {QStringLiteral("hcw"), weight(hcw)},
                                       {QStringLiteral("afsbw"), Round(weight(finalBW) * 0.96, 2)}});
                    ++made.animals;
                    for (int w = 1; w <= shape.weighingsPerAnimal; ++w) {
                        // Spreads the weighings evenly, the last on the last day on feed: three in
                        // 125 days fall on days 42, 83 and 125. Without weighings the loop does
                        // not run, so there is no division by zero.
                        const int at = int(std::lround(double(shape.daysOnFeed) * w / shape.weighingsPerAnimal));
                        // Intake rises by 0.004 kg a day: for k = 0 it is 8.0 kg at the start and
                        // 8.5 kg on day 125.
                        const double dmi = 8.0 + (k % 5) * 0.3 + at * 0.004;
                        // The weight follows from the start weight and the steady daily gain: 260
                        // kg at 1.35 kg a day gives 395 kg on day 100. It is rounded in kg first,
                        // then converted for an English record.
                        run(insertPeriod, {{QStringLiteral("animal"), k + 1},
                                           {QStringLiteral("date"), day(at)},
                                           {QStringLiteral("bw"), weight(Round(iBW + adg * at, 1))},
                                           {QStringLiteral("metric"), metric ? 1 : 0},
                                           {QStringLiteral("adg"), metric ? adg : Round(adg / KgPerLb, 3)},
                                           {QStringLiteral("dmi"), metric ? Round(dmi, 2) : Round(dmi / KgPerLb, 2)}});
                        ++made.periods;
                    }
                }
            }
            run(QStringLiteral("COMMIT"), {});
            filled = true;
        } catch (const db::Error &) {
            // The caught error is not needed here, as e still holds the same reason for the
            // message below.
            c->Rollback();
        }
    }
    if (!filled) {
        QFile::remove(path);
        return Fail(error, e.description);
    }
    // Handed over only on success; the caller may pass null when it does not need the counts.
    if (counts)
        *counts = made;
    return true;
}

} // namespace tarv::test
