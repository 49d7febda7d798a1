/*
 * Simulates an animal's daily growth from its feed and turns a quality score into grade text. The
 * run derives starting fat, protein and synthesis capacity from the live weight, then carries
 * capacity, empty weight and fat percentage from day to day. LoadPeriod supplies new feed values
 * whenever a period's days are used up. Each day goes to both the matrix and the text before the
 * next begins.
 */
#include "Oltjen.h"

#include "RuntimeError.h"
#include "VbText.h"

#include <cmath>
#include <new>

namespace growth {

namespace {

// One period's values as the daily loop uses them.
struct Period {
    double days = 0;
    double intake = 0;
    double nem = 0;
    double neg = 0;
    bool i7Switch = false;
};

Period LoadPeriod(const rt::DoubleArray &growth, long p)
{
    Period period;
    period.days = rt::Round(growth(p, 1));
    period.intake = growth(p, 2);
    const double me = growth(p, 3);
    // A nonzero ME overrides fields 4 and 5. ME 3 gives NEm 4.11 - 1.242 + 0.2835 - 1.12 = 2.0315
    // and NEg 1.3734.
    if (me != 0.0) {
        period.nem = 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12;
        period.neg = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
    } else {
        period.nem = growth(p, 4);
        period.neg = growth(p, 5);
    }
    period.i7Switch = growth(p, 6) != 0.0;
    return period;
}

// "  " between the columns of a day line.
void AppendColumn(std::string &line, double value, const char *picture)
{
    if (!line.empty())
        line += "  ";
    line += rt::Format(value, picture);
}

} // namespace

void Oltjen::OltjenModel(double &BW, float &Cond, float &FS, short &Sex, double &I7, rt::DoubleArray &GrowthMatrix,
                         rt::DoubleArray &OutputMatrix, std::string &ResultText, bool &EmptyFat, double &iEBF)
{
    try {
        const double w = BW;

        // Mature weight and scale.
        double s = 150.0 * (static_cast<double>(FS) / 4.0 + 0.75) + 450.0;
        if (Sex == 2)
            s *= 0.8;
        else if (Sex == 3)
            s *= 1.2;
        const double sr = rt::Div(s, 750.0);

        // Initial composition.
        double f;
        // A given iEBF is converted by inverting the emptyFatPercent formula of the day loop,
        // because the model runs on f. Otherwise w 300, s 750 and Cond 5 give 245.4 * 0.7495 /
        // 11.26, about 16.3.
        if (iEBF > 0.0)
            f = (iEBF + 0.647) / 0.9246;
        else
            f = rt::Div((750.0 * rt::Div(w, s) - 54.6) * (0.0833 * static_cast<double>(Cond) + 0.333),
                        7.5 * rt::Div(w, s) + 8.26);
        double ebw = w * (0.85 + 0.0063 * f - 0.2025 * rt::Div(w, s));
        double protein = 0.2201 * (1.0 - f / 100.0) * ebw;
        const double x = rt::Div(protein, sr);

        // Initial synthesis capacity.
        const double y = rt::Sqr(780600.0 - 176585.0 * rt::Log(78.24 - x)) - 135.18;
        const double d0 = sr * (385.0 - 213.0 * rt::Exp(0.00429 * (200.0 - y)));
        const double ebwScaled = 0.0003878 * rt::Div(ebw, sr);
        const double ef0 = 0.83 + 0.2 * rt::Div(ebwScaled + 0.1681, ebwScaled + 0.3181);
        // The capacity at which synthesis would just equal degradation of the starting protein,
        // solved from the loop's two rate formulas.
        const double dp = rt::Pow(rt::Div(0.143 * rt::Pow(protein, 0.73), 0.0461 * ef0), 1.0 / 0.73);
        // Fat sets d on a line through both capacities: f equal to 0.6112 * x - 6.614 gives d0,
        // and half of that gives dp.
        double d = d0 - (1.0 - rt::Div(f, 0.6112 * x - 6.614)) * 2.0 * (d0 - dp);
        rt::Finite(d);

        // Total days: the running total is rounded after each period.
        const long lastPeriod = GrowthMatrix.UBound(1);
        double totalDays = 0;
        for (long p = 1; p <= lastPeriod; ++p)
            totalDays = rt::Round(totalDays + GrowthMatrix(p, 1));

        long p = 1;
        Period period = LoadPeriod(GrowthMatrix, p);

        // m is the day of the run and the output row, o the day within the period. With periods of
        // 2 and 3 days, m 3 arrives with o 3, loads the second period and restarts o at 1.
        for (long m = 1, o = 1; m <= totalDays; ++m, ++o) {
            // A period of 0 days takes no day: move on to the first period that has one.
            bool ended = false;
            while (o > period.days) {
                if (p + 1 > lastPeriod) {
                    ended = true;
                    break;
                }
                period = LoadPeriod(GrowthMatrix, ++p);
                o = 1;
            }
            if (ended)
                break;

            const double nem = period.nem;
            const double neg = period.neg;
            // ME is not kept in the period, so it is estimated once from NEm and once from NEg;
            // the mean of both is multiplied by intake.
            const double mei = ((0.8931 + 0.8424 * nem + 0.1007 * nem * nem - 0.004008 * nem * nem * nem) +
                                (1.378 + 0.9911 * neg + 0.1327 * neg * neg + 0.01096 * neg * neg * neg)) /
                               2.0 * period.intake;
            const double mem = rt::Pow(ebw, 0.73) * (0.438 - 0.2615 * rt::Div(ebw, s));
            const double r = rt::Div(mei, mem);

            double fat = f * ebw / 100.0;
            protein = 0.2201 * (1.0 - f / 100.0) * ebw;

            // Capacity moves toward 385 * sr while r is above 0.7 / 1.7, about 0.41; below that
            // the last factor is negative and drives it away.
            const double dD = 0.00429 * rt::Pow(sr, -0.27) * (385.0 * sr - d) * (1.7 * r - 0.7);
            double synthesis = 0.0461 * rt::Pow(d, 0.73) * (0.83 + 0.2 * rt::Div(r, r + 0.15));
            // An I7 of 1 leaves synthesis unchanged; 5 multiplies it by 1.02.
            if (period.i7Switch)
                synthesis *= 0.995 + 0.005 * I7;
            const double degradation = 0.143 * rt::Pow(protein, 0.73);
            const double dP = synthesis - degradation;

            const double ner = 0.0858 * rt::Pow(sr, -0.02) * rt::Pow(ebw, 0.75);
            // Fat takes the energy left after maintenance and protein: intake 8, ner 5, nem 2, neg
            // 1.35 and dP 0.15 give (7.425 - 0.831) / 9.385, about 0.70. A shortfall makes dF
            // negative.
            const double dF = ((period.intake - rt::Div(ner, nem)) * neg - 5.539 * dP) / 9.385;

            // All rates above use the state at the start of the day, so no state may change before
            // this point. Dividing dP by 0.2201 turns protein into fat-free weight.
            d += dD;
            fat += dF;
            ebw += dP / 0.2201 + dF;
            f = rt::Div(100.0 * fat, ebw);

            const double qg = 0.249 * f + 2.66;
            const double emptyFatPercent = 0.9246 * f - 0.647;
            const double bw = rt::Finite(rt::Div(ebw, 0.85 + 0.0063 * f - 0.0003 * rt::Div(ebw, sr)));
            rt::Finite(d);
            rt::Finite(ebw);
            rt::Finite(f);
            // Written only after the day's values pass their checks, so a fault in the arithmetic
            // leaves the weight of the previous day.
            BW = bw;

            const double fatColumn = EmptyFat ? emptyFatPercent : f;
            OutputMatrix(m, 1) = static_cast<double>(m);
            OutputMatrix(m, 2) = bw;
            OutputMatrix(m, 3) = ebw;
            OutputMatrix(m, 4) = s;
            OutputMatrix(m, 5) = d;
            OutputMatrix(m, 6) = fatColumn;
            OutputMatrix(m, 7) = qg;

            std::string line;
            AppendColumn(line, static_cast<double>(m), "###");
            AppendColumn(line, bw, "###.0");
            AppendColumn(line, ebw, "###.0");
            AppendColumn(line, s, "###.0");
            AppendColumn(line, d, "###.0");
            AppendColumn(line, fatColumn, "###.00");
            AppendColumn(line, qg, "##.0");
            ResultText += line;
            ResultText += "\r\n";
        }
    } catch (const rt::RuntimeError &error) {
        // The lines already produced stay; the error follows them.
        ResultText += rt::Str(static_cast<double>(error.number())) + error.description();
    } catch (const std::bad_alloc &) {
        ResultText += rt::Str(rt::ErrOutOfMemory) + rt::ErrorDescription(rt::ErrOutOfMemory);
    }
}

std::string Oltjen::USDAGrade(float &QG, float &CFat)
{
    // A nonzero QG is used as it is and CFat is ignored. The formula matches the daily score, so
    // CFat is on the scale of f, not of emptyFatPercent.
    if (QG == 0.0f) {
        // A score that does not fit a Single leaves QG as it is.
        try {
            QG = rt::CSng(0.249 * static_cast<double>(CFat) + 2.66);
        } catch (const rt::RuntimeError &) {
        }
    }
    static const struct {
        float below;
        const char *text;
    } grades[] = {
        {6.5f, "Standard or Less"}, {7.5f, "Good -"},   {8.5f, "Good"},    {9.5f, "Good +"},
        {10.5f, "Choice -"},        {11.5f, "Choice"},  {12.5f, "Choice +"}, {13.5f, "Prime -"},
        {14.5f, "Prime"},           {15.5f, "Prime +"},
    };
    // The limits rise and are exclusive, so the first match decides: 7.5 is "Good", not "Good -".
    // A score of 15.5 or more matches none.
    for (const auto &grade : grades)
        if (QG < grade.below)
            return grade.text;
    return "#QG Error#";
}

} // namespace growth
