#pragma once
// The animal's inputs: its row of the pen's animals and the window's economic boxes turned into the
// metric inputs of every pass of the animal.
//
// The row's weights and prices are in the units of its Metric flag, the boxes in the window's units;
// all leave metric (kg, $ per kg). Purchase prices above 10 $/kg are taken as entered per 100 (cwt).

#include "RunState.h"

#include "Database.h"
#include "individual_db/RunOptions.h"

namespace tarv {

// Fills the animal's inputs and its members of the shared projection inputs. False when the animal has
// no cAFSBW (it is skipped; nothing after the initial weight and EBF is read). A value the run cannot
// use (Null iBW, IsiBWShrunk, Beef, Implants, Holstein or Sex; a low Choice box that is no number on a
// metric window when the animal has no sale price) fails with a run-time error naming the animal.
bool ReadAnimalInputs(const db::Record &animalRow, const RunWindowInputs &window, const RunOptions &options,
                      AnimalInputs &animal, ProjectionInputValues &inputs);

} // namespace tarv
