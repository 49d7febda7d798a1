#pragma once
// Indexes of the scenario window's numbered controls that its handlers read or write.

namespace tarv {

// Members of the InputCell array. Weights are kg or lb and prices per kg or per lb as the window's
// unit option says; a price "per cwt" is a discount per hundredweight of carcass.
namespace Input {
constexpr int FirstDate = 0;   // first simulation date, "mmm/dd/yyyy"
constexpr int AnimalId = 9;
constexpr int InitialWeight = 1, AdjustedFinalWeight = 2, CarcassWeightMin = 3, CarcassWeightMax = 4;
constexpr int PeriodCount = 5;
// End points of the individual-management run (Option11).
constexpr int DesiredYieldGrade = 6, DesiredBackgroundDays = 7, DesiredLiveWeight = 8;
constexpr int HipHeight = 10;
constexpr int WeatherFile = 13, EnvironmentFile = 21, DatabasePath = 40;
// The Economics tab.
constexpr int PurchasePrice = 22, InTruckingCost = 23;   // $/hd
constexpr int InProcessingCost = 24, CattleInterestRate = 25, FeedInterestRate = 26, Yardage = 27;
constexpr int SaleCost = 28;   // $/hd
constexpr int DeathLoss = 29, DeathLossDays = 33;
constexpr int SelectPrice = 30, UnderweightDiscount = 31, OverweightDiscount = 32;
constexpr int GreaterYgDiscount = 34, LowerYgDiscount = 35;
constexpr int LowChoicePrice = 36, BackgroundPrice = 37;
constexpr int BackgroundLotDays = 38;    // "Desired days on feed" of the background lot end point
constexpr int YieldGradeEndPoint = 39;   // "Desired yield grade" of the group run's yield-grade end point
constexpr int AgeMonths = 48;
// Historical carcass dressing, %, of the dressing basis (Option8 0 to 2).
constexpr int SelectDressing = 49, LowChoiceDressing = 50, SaleWeightDressing = 59;
constexpr int MaxDesiredYieldGrade = 55, MinDesiredYieldGrade = 56;
constexpr int SaleWeightMin = 51, SaleWeightMax = 52;
constexpr int DesiredWeightPrice = 57, DesiredSaleWeight = 58;
constexpr int YieldGradePrice = 60;
} // namespace Input

// Members of the LabelCell array.
namespace Label {
constexpr int InitialWeight = 0, AdjustedFinalWeight = 1, HipHeight = 3;
constexpr int FrameScore = 8, ComputedFinalWeight = 9;
constexpr int ComputedFinalWeightUnit = 11, CarcassWeightLimits = 14;
constexpr int SelectPrice = 30, UnderweightDiscount = 31, OverweightDiscount = 32, LowChoicePrice = 34;
constexpr int DesiredWeightPrice = 58, YieldGradePrice = 61, LowerYgDiscount = 62, GreaterYgDiscount = 63;
} // namespace Label

// Columns of the periods grid FG1 (row i holds period i).
namespace PeriodColumn {
constexpr int Number = 0, Days = 1, Animals = 2, BCS = 3, Activity = 4, HideCode = 5, RDMI = 6, ME = 7, Cost = 8;
constexpr int Count = 9;
} // namespace PeriodColumn

// The most growth periods a scenario holds.
constexpr int MaxPeriods = 15;

// Members of the check-box arrays.
namespace Check5Box {
constexpr int Implants = 0, Holstein = 1, Ionophore = 2, InitialWeightShrunk = 3, FinalWeightShrunk = 4;
}
namespace Check7Box {
constexpr int SaleWeight = 4;
}
namespace Check6Box {
constexpr int CarcassBasis = 0;
}

// Members of option arrays.
namespace Gender {
constexpr int Bull = 0, Steer = 1, Heifer = 2;
}
namespace Option10Member {
constexpr int EbfAndHcw = 3;
}

} // namespace tarv
