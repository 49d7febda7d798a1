#pragma once
// The runs' environment: each simulated day's eight values from the monthly environment table, in
// metric units (grid row = calendar month, January = 1).

#include "GridState.h"
#include "UnitConversion.h"

#include "AutoArray.h"

namespace tarv {

// One day's environment, metric: temperatures in °C, humidity %, sunshine hours, wind km/h, mud and
// hair depth cm, hair coat code.
struct EnvironmentDay {
    double Tc = 0, Tp = 0, RH = 0, HRS = 0, Wind = 0, Mud = 0, HairDepth = 0, HairCoat = 0;
};

// The table as the runs see it: its grid and whether its values are metric (the environment unit option).
struct EnvironmentTable {
    const GridState &grid;
    bool metric;
    const ModelSettingsArray &settings;
};

// A value of the table's column (1 to 8) in metric units: converted from English unless the table is
// metric. Not finite when an English value is too large for its conversion.
double MetricEnvironmentValue(double value, int column, bool metric, const ModelSettingsArray &settings);

// The day's values from the row of the date's month. With notUsed all values are 0 and the call
// succeeds. A cell that is empty, not a number or too large to convert fails with msg "Environment
// information is not correct" and leaves the values as they were.
bool GetEnvironmentInfo(const EnvironmentTable &table, double date, EnvironmentDay &day, bool notUsed, QString &msg);

// The whole table, metric, as envInfo(month 1..12, column 1..8). A cell that is empty, not a number or
// too large to convert raises rt::RuntimeError "Environment information is not correct"; envInfo is
// then unchanged.
void ReadAllEnvironmentInfo(const EnvironmentTable &table, rt::AutoArray<double> &envInfo);

// Daily values for days 0..days from startDate, by calendar month, from a table read by
// ReadAllEnvironmentInfo. False with msg when an array is too short.
struct EnvironmentArrays {
    rt::AutoArray<double> *Tc, *Tp, *RH, *HRS, *Wind, *Mud, *Hair, *HairCoat;
};
bool GetAllEnvironmentInfo(double startDate, int days, EnvironmentArrays arrays, const rt::AutoArray<double> &envInfo,
                           bool notUsed, QString &msg);

// Whether a run uses the environment: not asked for, asked for but refused (the user was told why), or used.
enum class EnvironmentOption { NotUsed, Refused, Used };

} // namespace tarv
