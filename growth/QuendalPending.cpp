/*
 * Gives three functions of the model one common body: each raises rt::ErrInvalidCall at once.
 * Their parameters are unnamed because nothing reads or writes them, so a caller gets the error
 * while its arrays, results and message text stay as they were.
 */
#include "QuendalModel.h"
#include "RuntimeError.h"

namespace growth::quendal {

void RunMeanWeight(const Inputs &, Results &, std::string &) { rt::Raise(rt::ErrInvalidCall); }

void RunEarlierModel(rt::DoubleArray &, rt::DoubleArray &, rt::BoolArray &, rt::DoubleArray &, rt::DoubleArray &,
                     rt::DoubleArray &, std::string &)
{
    rt::Raise(rt::ErrInvalidCall);
}

void EnvironmentalParameters(double &, bool &, bool &, std::string &, int &, rt::IntArray &, rt::IntArray &,
                             rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &,
                             rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &,
                             rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &, rt::DoubleArray &, std::string &)
{
    rt::Raise(rt::ErrInvalidCall);
}

} // namespace growth::quendal
