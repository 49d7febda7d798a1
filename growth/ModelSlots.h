#pragma once
// The slots of a QuendalModel call by name: the InVar items, the blnSettings switches, the DataInArray
// and DataOutArray columns (each a day's row of its array, days 0 to InVar(InDays)) and the OutVar items.
// Weights kg, gains kg/d, intakes kg DM/d, energies Mcal (per kg DM for the diet), temperatures
// degrees C, wind km/h, mud and hair depth cm, costs $/kg DM.

namespace growth::slot {

// InVar items 0 to 15.
enum InItem {
    InDays = 0,              // days to simulate
    InAgeMonths = 1,
    InImplantDmi = 2,        // intake multiplier of an implant
    InHolsteinDmi = 3,       // intake multiplier of Holstein breeding
    InIonophoreDmi = 4,      // intake multiplier of an ionophore
    InDressingDay = 5,       // the day whose carcass percentage is shifted to InDressingPercent (0: none)
    InDressingPercent = 6,
    InKnownAdg = 7,          // the gain of the mean-body-weight mode's second way, of the earlier steady gain
    InStandardReferenceWeight = 8,
    InFinalShrunkWeight = 9, // AFSBW
    InIonophoreNEm = 10,     // maintenance-energy multiplier of an ionophore
    InFixedDmi = 11,         // an intake that replaces the predicted one (0: predicted)
    InFatEfficiency = 12,    // kf
    InProteinEfficiency = 13,// kp
    InInitialEbf = 14,       // empty-body fat % of day 0 (0: estimated)
    InMeanWeight = 15,       // the mean-body-weight mode's weight (0: from InKnownAdg)
    InItems = 16
};

// blnSettings items 0 to 10.
enum Setting {
    SetBeef = 0, SetBull = 1, SetDairy = 2, SetBias = 3, SetEnvironment = 4, SetColdStress = 5, SetMeanWeight = 6,
    SetWeighings = 7, SetKgAdjustment = 8, SetProteinGain = 9, SetAcclimatization = 10,
    Settings = 11
};

// DataInArray columns 1 to 16.
enum InColumn {
    InBCS = 1, InWind, InTc, InRH, InHRS, InMud, InME, InNEm, InNEg, InRDMI, InCoat, InDepth, InHide, InAct,
    InCost, InTp,
    InColumns = 17
};

// DataOutArray columns 1 to 34; column 1 of day 0 is the initial shrunk weight, an input.
enum OutColumn {
    SBW = 1, EqSBW, BFAF, EqCW, Comp, CETI, DMIAFN, DMIAF, MudFactor, HairCoat, DMI, EI, TI, SA, NEmReq, RE, HE, IN,
    LCT, MEcs, NEmcs, FFM, FeedForGain, REcs, SWG, CWP, CW, EWG, FIG, FAT, EBF, YG, FeedCost, HideAdj,
    OutColumns = 35
};

// OutVar items 1 to 7.
enum OutItem {
    OutAdg = 1, OutMeanSbw = 2, OutDietCost = 3, OutDmi = 4, OutTotalDmi = 5, OutFeedCost = 6, OutFfm = 7,
    OutItems = 8
};

} // namespace growth::slot
