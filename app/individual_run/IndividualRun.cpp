#include "IndividualRun.h"

#include "AnimalInputs.h"
#include "DailyDiets.h"
#include "IntakeConvergence.h"
#include "ModelCall.h"
#include "PassSpan.h"
#include "PenRows.h"
#include "PostProcessing.h"
#include "ResultRecord.h"
#include "RowFields.h"

#include "ModelSlots.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "VbDate.h"
#include "VbText.h"
#include "common/CumulativeResults.h"
#include "common/TARVModule.h"
#include "group_projection/RunEconomics.h"
#include "individual_db/DatabaseTabCommands.h"
#include "individual_db/GrowthAnalysis.h"
#include "individual_db/RecordRoutines.h"
#include "individual_db/RunOptions.h"
#include "WaitCursor.h"

#include <QElapsedTimer>

#include <algorithm>

#include <memory>
#include <new>
#include <optional>

namespace tarv {

using namespace runfields;

namespace {

// "Object variable not set": a step that needs the database after it could not be opened.
constexpr int ErrObjectNotSet = 91;

const char *const NullAfsbwMessage = "A null cAFSBW was found. All animals having null cAFSBW will be ignored.\n\n"
                                     "You may change the method of calculating AFSBW in the Simulation Setting/Options.";

// The pen's head count: the most head any of its diets is fed to.
const char *const HeadCountSql =
    "SELECT MAX(Animals) AS NAnimals FROM Pen INNER JOIN Diet ON Pen.PenRecord = Diet.PenRecord WHERE Pen.PenID = :PenID";

// A database failure as a run-time error; another program holding the database past the wait is said in
// the program's words.
[[noreturn]] void RaiseDatabase(const db::Error &e)
{
    rt::Raise(e.code, (db::IsBusy(e) ? db::BusyMessage() : e.description).toStdString(), e.source.toStdString());
}

db::Rows SelectOrRaise(db::Statement &statement, const db::Params &params)
{
    db::Error e;
    auto rows = statement.Select(params, &e);
    if (!rows)
        RaiseDatabase(e);
    return std::move(*rows);
}

qlonglong PeriodKey(const db::Record &period)
{
    return qlonglong(Number(period, "PeriodRecord", QStringLiteral("a weighing")));
}

} // namespace

QString NoObservedDofMessage(const QStringList &firstAnimals, int count)
{
    const bool one = count == 1;
    QString animals;
    if (one) {
        animals = QStringLiteral("The animal ") + firstAnimals.value(0) + QStringLiteral(" has none");
    } else {
        QStringList named = firstAnimals;
        const QString last = count > named.size() ? QString::number(count - named.size()) + QStringLiteral(" others")
                                                  : named.takeLast();
        animals = QStringLiteral("The animals ") + named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
                  QStringLiteral(" have none");
    }
    return QStringLiteral("No animal reached the chosen end point within the days simulated, so this calculation "
                          "wrote no results.\n\n\"Use observed DOF as background days\" is ticked, so each animal's "
                          "end point is its own observed days on feed (oDOF). ") +
           animals + QStringLiteral(" (oDOF empty or less than one day).\n\nGive ") +
           (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(" observed days on feed in the database and the run reaches ") +
           (one ? QStringLiteral("its end point") : QStringLiteral("their end points")) +
           QStringLiteral(", or clear \"Use observed DOF as background days\" and choose an end point under \"Project "
                          "to which end point?\".");
}

QString ElapsedTimeText(qint64 milliseconds)
{
    const qint64 tenths = (milliseconds + 50) / 100;
    const qint64 minutes = tenths / 600;
    const QString seconds = QString::number(double(tenths % 600) / 10, 'f', 1) + QStringLiteral(" s");
    if (minutes == 0)
        return seconds;
    const QString text = QString::number(minutes % 60) + QStringLiteral(" min ") + seconds;
    return minutes < 60 ? text : QString::number(minutes / 60) + QStringLiteral(" h ") + text;
}

// One run's resources and the values it reads once.
struct IndividualRun::Work {
    QElapsedTimer clock;
    RunOptions options;
    RunWindowInputs window;
    bool environmentOff = true;
    rt::DoubleArray monthlyEnvironment{0, 12, 0, 8};
    bool nullAfsbwShown = false;
    std::optional<WaitCursor> busy;

    // The database of the run; its statements are destroyed before it.
    std::unique_ptr<db::Connection> database;
    bool inTransaction = false;
    bool afsbwSaved = false;   // the AFSBW computation is committed
    // animalPeriods, animalDiets and periodDiets read the rows of a whole pen into penPeriods, penDiets
    // and penPeriodDiets, once for all of its animals.
    std::unique_ptr<db::Statement> penAnimals, animalPeriods, headCount, animalDiets, periodDiets;
    PenRows penPeriods, penDiets, penPeriodDiets;
    std::unique_ptr<ResultRecordWriter> records;
    // The requirement pass's observed values of its weighing.
    ObservedValues observed;
    // The animal of the passes at hand: its pen, owner and sex go into its records.
    int penId = 0;
    QVariant ownerRecord, sex;
    // What Ignore skips: nothing (the run goes on after the step), the rest of the pen or of the animal.
    enum class Skips { Nothing, Pen, Animal } ignoreSkips = Skips::Nothing;
    // Gain-projection passes that wrote their Projection record, and those whose animal did not reach the
    // chosen end point within the days simulated (no record).
    int projectionsWritten = 0;
    int projectionsShort = 0;
    // Of the animals that came short, those whose end point "Use observed DOF as background days" took from
    // observed days on feed they do not have: how many, the first few named, and the last one counted (the
    // passes of an animal follow one another).
    static constexpr int NamedWithoutObservedDof = 5;
    int withoutObservedDof = 0;
    QStringList withoutObservedDofNamed;
    qlonglong lastWithoutObservedDof = 0;

    void NoteWithoutObservedDof(const AnimalInputs &animal)
    {
        if (withoutObservedDof > 0 && animal.record == lastWithoutObservedDof)
            return;
        lastWithoutObservedDof = animal.record;
        if (++withoutObservedDof > NamedWithoutObservedDof)
            return;
        QString name = QString::number(animal.record);
        if (!animal.id.isEmpty())
            name += QStringLiteral(" (") + animal.id + QLatin1Char(')');
        withoutObservedDofNamed << name;
    }

    db::Connection &Database()
    {
        if (!database)
            rt::Raise(ErrObjectNotSet, "The database is not open.", RunSource);
        return *database;
    }
    ResultRecordWriter &Records()
    {
        if (!records)
            records = std::make_unique<ResultRecordWriter>(Database());
        return *records;
    }

    db::Statement &Prepared(std::unique_ptr<db::Statement> &statement, const char *storedName, const char *sql = nullptr)
    {
        if (!statement) {
            db::Error e;
            statement = sql ? Database().Prepare(QString::fromLatin1(sql), &e)
                            : Database().PrepareStored(QString::fromLatin1(storedName), &e);
            if (!statement)
                RaiseDatabase(e);
        }
        return *statement;
    }

    // The animal's weighings, its diets over the whole span and its diets up to a weighing date, from the
    // rows of its pen (read on the first animal that needs them). Failures raise db::Error.
    const db::Rows &AnimalPeriods(int pen, qlonglong animal)
    {
        if (!penPeriods.IsRead())
            penPeriods.Read(Prepared(animalPeriods, nullptr, PenPeriodsSql), pen);
        return penPeriods.Of(animal);
    }
    const db::Rows &AnimalDiets(int pen, qlonglong animal)
    {
        if (!penDiets.IsRead())
            penDiets.Read(Prepared(animalDiets, nullptr, PenDietsSql), pen);
        return penDiets.Of(animal);
    }
    const db::Rows &WeighingDiets(int pen, qlonglong animal, const QVariant &date)
    {
        if (!penPeriodDiets.IsRead())
            penPeriodDiets.Read(Prepared(periodDiets, nullptr, PenPeriodDietsSql), pen, "PerDate");
        return penPeriodDiets.Of(animal, date);
    }
    // A new pen: its animals' rows are read anew.
    void ForgetPenRows()
    {
        penPeriods.Forget();
        penDiets.Forget();
        penPeriodDiets.Forget();
    }
};

IndividualRun::IndividualRun(IndividualRunWindow window, GrowthModel &model)
    : updateDataResult(window.updateDataResult), computeAfsbw(window.computeAfsbw), window_(std::move(window)),
      model_(model)
{
    today = [] { return rt::Today(); };
}

void IndividualRun::CalculateIndividualManagement()
{
    st_ = IndividualRunState{};
    ending_ = Ending::NotRun;
    // A failure that no step handles (in the option checks, in a message box, in the progress window)
    // ends the run: it is cleaned up first, then the failure is reported.
    QString failure;
    try {
        Work w;
        Run(w);
    } catch (const rt::RuntimeError &e) {
        failure = QString::fromStdString(e.description());
    } catch (const db::Error &e) {
        failure = e.description;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown failure.");
    }
    if (failure.isNull()) {
        // Cancel ends the run quietly otherwise: the user learns that nothing of it was kept.
        if (ending_ == Ending::Cancelled)
            Ui().Message(CancelledRunMessage(), MsgButtons::OK, MsgIcon::Information);
        return;
    }
    ending_ = Ending::Failed;
    try {
        Ui().Message(QStringLiteral("The calculation stopped because of an unexpected error:\n") + failure,
                     MsgButtons::OK, MsgIcon::Critical);
    } catch (...) {
    }
}

void IndividualRun::Run(Work &w)
{
    if (!StartChecks(w)) {
        ending_ = Ending::MaturityRangeRefused;
        return;
    }
    // From here on every way out passes through RunCleanUp.
    struct CleanUpGuard {
        IndividualRun &run;
        Work &w;
        ~CleanUpGuard() { run.RunCleanUp(w); }
    } guard{*this, w};
    try {
        if (!EnvironmentGate(w))
            throw RunEnds{Ending::EnvironmentRefused};
        Prepare(w);
        PenLoop(w);
        CancelPoint(w);
        if (passesEnded)
            passesEnded();
        Finish(w);
        ending_ = Ending::Finished;
    } catch (const RunEnds &end) {
        ending_ = end.ending;
    }
}

void IndividualRun::CancelPoint(Work &)
{
    if (cancelRequested && cancelRequested())
        throw RunEnds{Ending::Cancelled};
}

bool IndividualRun::StartChecks(Work &w)
{
    w.clock.start();
    if (window_.startInputs) {
        IndividualRunInputs inputs = window_.startInputs();
        w.options = std::move(inputs.options);
        w.window = std::move(inputs.window);
    }

    if (w.options.sameMaturityDegree) {
        const double from = rt::Val(w.window.maturityFrom.toStdString());
        const double to = rt::Val(w.window.maturityTo.toStdString());
        if (!(from >= 0 && from < to && to <= 1)) {
            Ui().Message(QStringLiteral("Maturity degree range has to be from 0 up to 1. Request aborted."), MsgButtons::OK,
                         MsgIcon::Critical);
            return false;
        }
    }
    return true;
}

bool IndividualRun::EnvironmentGate(Work &w)
{
    const RunEnvironment option =
        window_.checkEnvironment ? window_.checkEnvironment(w.monthlyEnvironment) : RunEnvironment::NotUsed;
    w.environmentOff = option != RunEnvironment::Used;
    return option != RunEnvironment::Refused;
}

void IndividualRun::PreparationStep(Work &w, const std::function<void()> &step)
{
    // The first failure is shown once with its own number and description and ends the run; the
    // run's transaction takes back what the preparation had done.
    db::Error error;
    try {
        step();
        return;
    } catch (const RunEnds &) {
        throw;
    } catch (const db::Error &e) {
        error = e;
    } catch (const rt::RuntimeError &e) {
        error = {e.number(), QString::fromStdString(e.description()), QString::fromStdString(e.source())};
    } catch (const std::bad_alloc &) {
        error = {rt::ErrOutOfMemory, QString::fromStdString(rt::ErrorDescription(rt::ErrOutOfMemory)), QString()};
    } catch (const std::exception &e) {
        error = {rt::ErrInvalidCall, QString::fromLocal8Bit(e.what()), QString()};
    }
    w.busy.reset();
    Ui().Message(db::IsBusy(error) ? (w.afsbwSaved ? AfsbwOnlySavedBusyMessage() : db::BusyMessage())
                                   : QStringLiteral("Error number: ") + QString::number(error.code) + QLatin1Char('\r') +
                                         error.description,
                 MsgButtons::OK, MsgIcon::None);
    throw RunEnds{Ending::PreparationFailed};
}

void IndividualRun::Prepare(Work &w)
{
    PreparationStep(w, [&] {
        db::Error e;
        w.database = db::Connection::Open(w.window.databasePath, &e);
        if (!w.database)
            throw e;
        // The AFSBW computation, and then the rest of the run, each is one transaction: nothing of another
        // program lands between the steps of either. Their changed pages stay in memory until the commit, so that
        // other connections (open grids and editors) can read the file meanwhile.
        if (!w.database->Execute(QStringLiteral("PRAGMA cache_spill = OFF"), {}, &e) || !w.database->Begin(&e)) {
            w.database.reset();
            throw e;
        }
        w.inTransaction = true;
    });
    PreparationStep(w, [&] {
        if (computeAfsbw)
            computeAfsbw(*w.database);
        // The AFSBW computation is committed on its own, within the wait that the run starts with: it
        // stays however the run ends, and no end of the run has to wait for other programs' readings to
        // keep it. The passes then take the write lock again.
        db::Error e;
        if (!w.database->Commit(&e))
            throw e;
        w.inTransaction = false;
        w.afsbwSaved = true;
        if (!w.database->Begin(&e))
            throw e;
        w.inTransaction = true;
    });
    w.busy.emplace();
    auto stored = [&](const char *name) {
        PreparationStep(w, [&] { CheckANDExecuteDB(w.Database(), QString::fromLatin1(name)); });
    };
    auto dropTemp = [&] {
        PreparationStep(w, [&] {
            db::Error e;
            if (!w.Database().Execute(QStringLiteral("DROP TABLE IF EXISTS TEMP"), {}, &e))
                throw e;
        });
    };
    stored("ComputeDietCost1");
    stored("ComputeDietCost2");
    dropTemp();
    stored("ComputeDietCost3");
    stored("ComputeDietCost4");
    stored(w.options.dietCostFromFeeds ? "UpdateDietCost" : "UpdateDietCostConditional");
    dropTemp();
    if (w.options.deletePreviousProjections)
        stored("DeleteProjection");
}

bool IndividualRun::Step(Work &w, const std::function<void()> &step)
{
    for (;;) {
        int number = 0;
        std::string description, source;
        try {
            step();
            return true;
        } catch (const RunEnds &) {
            throw;
        } catch (const Skipped &) {
            throw;
        } catch (const rt::RuntimeError &e) {
            number = e.number();
            description = e.description();
            source = e.source();
        } catch (const db::Error &e) {
            number = e.code;
            description = (db::IsBusy(e) ? db::BusyMessage() : e.description).toStdString();
            source = e.source.toStdString();
        } catch (const std::bad_alloc &) {
            number = rt::ErrOutOfMemory;
            description = rt::ErrorDescription(number);
        } catch (const std::exception &e) {
            number = rt::ErrInvalidCall;
            description = e.what();
        }
        if (source.empty())
            source = RunSource;
        const bool busy = w.busy.has_value();
        w.busy.reset();
        const MsgResult answer = Ui().Message(CalculationErrorText(rt::RuntimeError(number, description, source)),
                                              MsgButtons::AbortRetryIgnore, MsgIcon::None, ProgramTitle(), 1);
        if (answer != MsgResult::Retry && answer != MsgResult::Ignore)
            throw RunEnds{Ending::Aborted};
        if (busy)
            w.busy.emplace();
        if (answer == MsgResult::Ignore) {
            if (w.ignoreSkips != Work::Skips::Nothing)
                throw Skipped{QString::fromStdString(description)};
            return false;
        }
    }
}

void IndividualRun::PenLoop(Work &w)
{
    db::Rows pens;
    Step(w, [&] {
        db::Error e;
        auto rows = w.Database().SelectStored(QStringLiteral("SelectPen"), {}, &e);
        if (!rows)
            RaiseDatabase(e);
        pens = std::move(*rows);
    });
    for (size_t p = 0; p < pens.Count(); ++p) {
        CancelPoint(w);
        const db::Record pen = pens.At(p);
        int penId = 0;
        db::Rows animals;
        // Ignore on a step of the pen skips the pen.
        w.ignoreSkips = Work::Skips::Pen;
        try {
            Step(w, [&] { penId = rt::CLng(Number(pen, "PenID", QStringLiteral("a pen"))); });
            Step(w, [&] { animals = SelectOrRaise(w.Prepared(w.penAnimals, "SelectPenAnimal"), {{QStringLiteral("PenRecordID"), penId}}); });
            if (showPen)
                showPen(QStringLiteral("Pen:") + QString::fromStdString(rt::Str(penId)));
            if (!animals.Empty()) {
                // The head count depends on the pen only.
                st_.pass.headCount = 1;
                Step(w, [&] {
                    const db::Rows rows = SelectOrRaise(w.Prepared(w.headCount, nullptr, HeadCountSql), {{QStringLiteral("PenID"), penId}});
                    const QVariant count = rows.Empty() ? QVariant() : rows.At(0).Value(QStringLiteral("NAnimals"));
                    st_.pass.headCount = rt::CLng(NumberOrNothing(IsItNull(count, 1)).value_or(1));
                });
            }
        } catch (const Skipped &) {
            w.ignoreSkips = Work::Skips::Nothing;
            continue;
        }
        w.ignoreSkips = Work::Skips::Nothing;
        AnimalLoop(w, animals, penId);
    }
}

void IndividualRun::AnimalLoop(Work &w, const db::Rows &animals, int penId)
{
    w.ForgetPenRows();
    const double count = double(animals.Count());
    for (size_t a = 0; a < animals.Count(); ++a) {
        CancelPoint(w);
        if (showProgress)
            showProgress(double(a + 1) / count);
        const db::Record animal = animals.At(a);
        // Each animal's work is a savepoint of the run's transaction: Ignore skips the rest of the animal
        // and takes back what it had written.
        const QString savepoint = QStringLiteral("RunAnimal");
        bool saved = false;
        const int writtenBefore = w.projectionsWritten;
        w.ignoreSkips = Work::Skips::Animal;
        try {
            Step(w, [&] {
                db::Error e;
                if (!w.Database().Savepoint(savepoint, &e))
                    RaiseDatabase(e);
                saved = true;
            });
            Animal(w, animal, penId);
            Step(w, [&] {
                db::Error e;
                if (!w.Database().Release(savepoint, &e))
                    RaiseDatabase(e);
                saved = false;
            });
            w.ignoreSkips = Work::Skips::Nothing;
        } catch (const Skipped &skip) {
            w.ignoreSkips = Work::Skips::Nothing;
            if (saved)
                w.Database().RollbackTo(savepoint);
            w.projectionsWritten = writtenBefore;
            const qlonglong record = animal.Value(QStringLiteral("AnimalRecord")).toLongLong();
            st_.log.Append(record, QStringLiteral(". Skipped: ") + skip.description);
            if (w.options.mode != RunMode::GainProjection)
                Step(w, [&] { ClearAnimalPeriods(w, animal, penId); });
        }
    }
}

void IndividualRun::Animal(Work &w, const db::Record &animal, int penId)
{
    w.penId = penId;
    w.ownerRecord = animal.Value(QStringLiteral("OwnerRecord"));
    w.sex = animal.Value(QStringLiteral("Sex"));
    bool project = true;
    Step(w, [&] { project = ReadAnimalInputs(animal, w.window, w.options, st_.animal, st_.run.ProjectionInputs); });
    if (!project) {
        if (!w.nullAfsbwShown) {
            w.nullAfsbwShown = true;
            w.busy.reset();
            Ui().Message(QString::fromLatin1(NullAfsbwMessage), MsgButtons::OK, MsgIcon::Information);
            w.busy.emplace();
        }
        // No earlier run's results stay in the weighings of an animal the run passes over.
        if (w.options.mode != RunMode::GainProjection)
            Step(w, [&] { ClearAnimalPeriods(w, animal, penId); });
        return;
    }
    if (w.options.mode == RunMode::GainProjection)
        GainProjectionHead(w, animal, penId);
    else
        RequirementHead(w, animal, penId);
}

void IndividualRun::GainProjectionHead(Work &w, const db::Record &animal, int penId)
{
    AnimalInputs &a = st_.animal;
    double observedDof = 0;
    Step(w, [&] {
        a.record = CheckOn(animal, QStringLiteral("AnimalRecord"), 0).toLongLong();
        a.id = CheckOn(animal, QStringLiteral("AnimalID"), QString()).toString();
        a.flag1 = YesNoOrNo(CheckOn(animal, QStringLiteral("Flag1"), false));
        observedDof = rt::CSng(NumberOrNothing(Field(animal, "oDOF", Whose::Animal(a.record, a.id))).value_or(0));
    });
    db::Rows periods;
    Step(w, [&] { periods = w.AnimalPeriods(penId, a.record); });
    a.observedDof = observedDof;
    if (!periods.Empty() && !w.options.completePeriodsOnly) {
        for (size_t i = 0; i < periods.Count(); ++i) {
            const db::Record period = periods.At(i);
            st_.pass.mode = PassMode::PerPeriod;
            Pass(w, PeriodDiets(w, penId, period));
        }
        return;
    }
    st_.pass.mode = PassMode::WholeSpan;
    db::Rows diets;
    Step(w, [&] {
        a.record = CheckOn(animal, QStringLiteral("AnimalRecord"), 0).toLongLong();
        a.id = CheckOn(animal, QStringLiteral("AnimalID"), QString()).toString();
        a.flag1 = YesNoOrNo(CheckOn(animal, QStringLiteral("Flag1"), false));
        // The animal's own relative intake; Null or 0 leaves the window's in force.
        st_.pass.relativeDmiOverride = NumberOrNothing(CheckOn(animal, QStringLiteral("RDMI"), 0)).value_or(0);
        diets = w.AnimalDiets(penId, a.record);
    });
    Pass(w, diets);
}

void IndividualRun::RequirementHead(Work &w, const db::Record &animal, int penId)
{
    AnimalInputs &a = st_.animal;
    Step(w, [&] {
        a.record = CheckOn(animal, QStringLiteral("AnimalRecord"), 0).toLongLong();
        a.id = CheckOn(animal, QStringLiteral("AnimalID"), QString()).toString();
        a.flag1 = YesNoOrNo(CheckOn(animal, QStringLiteral("Flag1"), false));
    });
    db::Rows periods;
    Step(w, [&] { periods = w.AnimalPeriods(penId, a.record); });
    // The weighing table and the growth-curve rate are the animal's, whichever weighing is at hand: found
    // on the first weighing, taken again by the others.
    std::optional<GrowthCurveResult> curve;
    for (size_t i = 0; i < periods.Count(); ++i) {
        const db::Record period = periods.At(i);
        st_.pass.mode = PassMode::Requirement;
        Step(w, [&] {
            const std::optional<double> start = Date(animal, "iDate", Whose::Animal(a.record, a.id));
            if (!start)
                Fail(ErrInvalidUseOfNull,
                     QStringLiteral("Invalid use of Null: ") + AnimalName(a.record, a.id) + QStringLiteral(" has no first day (iDate)."));
            if (!curve) {
                const rt::DateParts day = rt::SplitDate(*start);
                curve = GrowthCurveAnalysis(st_.run.ProjectionInputs.InitialSBW, QDate(day.year, day.month, day.day),
                                            periods, w.window.settings);
            }
            st_.BWMatrix = curve->bwMatrix;
            st_.GrowthRateK = curve->growthRate;
            st_.pass.useGrowthCurve = w.options.cubicSplineBodyWeights && curve->useBWMatrix;
        });
        Pass(w, PeriodDiets(w, penId, period), &period);
    }
}

db::Rows IndividualRun::PeriodDiets(Work &w, int penId, const db::Record &period)
{
    const AnimalInputs &a = st_.animal;
    db::Rows diets;
    Step(w, [&] {
        diets = w.WeighingDiets(penId, a.record, Field(period, "PerDate", Whose::Animal(a.record, a.id)));
    });
    return diets;
}

void IndividualRun::Pass(Work &w, const db::Rows &diets, const db::Record *period)
{
    const bool requirement = st_.pass.mode == PassMode::Requirement;
    const double observedDof = requirement ? 0.0 : st_.animal.observedDof;
    // A pass runs inside its animal: Ignore on any of its steps skips the rest of the animal.
    Step(w, [&] { StartPass(diets, observedDof, w.options.minimumSimulationDays, today(), w.window.settings, st_); });
    if (requirement && st_.pass.daysToWeighing == 0) {
        // Weighed on its first day: no gain to explain, so no model call.
        st_.log.Append(st_.animal.record, QStringLiteral(". Weighed on its first day: no intake computed for this weighing"));
        Step(w, [&] { ClearPeriod(w, *period); });
        return;
    }
    bool environment = true;
    QString message;
    Step(w, [&] { environment = FillPassEnvironment(st_, w.monthlyEnvironment, w.environmentOff, message); });
    if (!environment) {
        w.busy.reset();
        Ui().Message(QStringLiteral("Environment information is not correct. Check for missing environment information"),
                     MsgButtons::OK, MsgIcon::Critical);
        throw RunEnds{Ending::EnvironmentStopped};
    }
    Step(w, [&] { FillDailyDiets(diets, w.options, w.window.settings, st_); });
    if (requirement)
        Step(w, [&] { ReadPassObservedValues(w, diets); });
    Step(w, [&] { PackModelCall(st_, w.window, w.options); });
    Step(w, [&] { CallGrowthModel(model_, st_); });
    Step(w, [&] { TakeModelResults(st_); });
    if (!requirement) {
        Step(w, [&] { AppendProjectionRecord(w); });
        return;
    }

    // The first call's mean relative intake and gain start the search; a retried search starts there again.
    double firstRelativeDmi = 0;
    for (int d = 0; d <= st_.pass.lastDay; ++d)
        firstRelativeDmi += st_.DataInArray(growth::slot::InRDMI, d);
    firstRelativeDmi /= st_.pass.lastDay + 1;
    const double firstAdg = st_.OutVar(growth::slot::OutAdg);
    bool converged = true;
    Step(w, [&] { converged = ConvergeOnObservedGain(w, firstRelativeDmi, firstAdg); });
    if (showConvergencePicture)
        showConvergencePicture(1);
    if (!converged) {
        // The last call does not meet the observed gain: not a result.
        Step(w, [&] { ClearPeriod(w, *period); });
        return;
    }
    Step(w, [&] { WritePeriodResults(w, *period); });
}

void IndividualRun::ReadPassObservedValues(Work &w, const db::Rows &diets)
{
    const db::Record row = diets.At(std::min(st_.pass.dietRowOnLastDay, diets.Count() - 1));
    const Whose whose = Whose::Animal(st_.animal.record, st_.animal.id);
    WeighingRow weighing;
    weighing.bodyWeight = NumberOrNothing(Field(row, "PerBW", whose));
    const QVariant shrunk = Field(row, "IspBWShrunk", whose);
    if (!IsNull(shrunk))
        weighing.bodyWeightShrunk = YesNoOrNo(shrunk);
    weighing.periodMetric = YesNoOrNo(Field(row, "Period.Metric", whose));
    weighing.carcassWeight = NumberOrNothing(Field(row, "HCW", whose));
    weighing.animalMetric = YesNoOrNo(Field(row, "animal.metric", whose));
    weighing.observedAdg = NumberOrNothing(Field(row, "oADG", whose));
    w.observed = ReadObservedValues(weighing, st_.run.ProjectionInputs.InitialSBW, st_.pass.daysToWeighing,
                                    w.options.observedAdgIsShrunk, w.window.settings);
    st_.pass.observedAdg = w.observed.adg;
}

bool IndividualRun::ConvergeOnObservedGain(Work &w, double firstRelativeDmi, double firstAdg)
{
    const ConvergenceSettings settings = ReadConvergenceSettings(
        w.options.requirementMethod == RequirementMethod::ConvergingAdg, w.window.convergenceTolerance,
        w.window.maxIterations, w.window.interpolationMethod);
    if (!settings.wanted || !(st_.pass.observedAdg > 0))
        return true;
    if (showConvergencePicture)
        showConvergencePicture(2);
    const int lastDay = st_.pass.lastDay;
    auto callAt = [&](double relativeDmi) {
        for (int d = 0; d <= lastDay; ++d) {
            st_.run.DailyInputs.DailyRDMI(d) = relativeDmi;
            st_.DataInArray(growth::slot::InRDMI, d) = relativeDmi;
        }
        CallGrowthModel(model_, st_);
        return st_.OutVar(growth::slot::OutAdg);
    };
    const ConvergenceResult result =
        ConvergeIntake(settings, st_.pass.observedAdg, firstRelativeDmi, firstAdg, callAt,
                       [&](const QString &message) { st_.log.Append(st_.animal.record, message); });
    TakeModelResults(st_);
    return result.converged;
}

struct IndividualRun::PassEconomics {
    int day = 0;   // the record day
    // The record day is the end point taken from the animal's observed days on feed, and they gave it none.
    bool noObservedDof = false;
    CumulativeResults cumulative;
    std::optional<SameMaturityResult> maturity;
};

void IndividualRun::PostProcess(Work &w, PassEconomics &out)
{
    ProjectionRunState &run = st_.run;
    const ProjectionInputValues &p = run.ProjectionInputs;
    const bool requirement = st_.pass.mode == PassMode::Requirement;
    const int lastDay = st_.pass.lastDay;

    run.EndPointDays.fill(0);
    double background = 0;
    if (requirement) {
        background = BoxNumber(w.window.desiredDaysOnFeed, "desired days on feed");
    } else {
        if (w.options.observedDofAsBackgroundDays) {
            // The animal's observed days on feed become the background days, as if typed.
            w.options.endPoint = ProjectionEndPoint::BackgroundDays;
            w.window.backgroundDays = QString::fromStdString(rt::CStr(DecimalValue(float(st_.animal.observedDof))));
            if (window_.takeBackgroundDays)
                window_.takeBackgroundDays(w.window.backgroundDays);
        }
        background = TextToDouble(w.window.backgroundDays);
    }
    run.EndPointDays[EndPoint::BackgroundLot] = postprocess::BackgroundEndDay(background, lastDay);
    // "Use CI to predict EBF -> YG": the yield grade is judged on EBF and the discount limits are lowered.
    const bool interval = w.window.ebfConfidenceInterval;
    const double z = postprocess::ConfidenceZ(w.window.confidenceLevel);
    postprocess::EndPointTargets targets;
    targets.afsbw = p.AFSBW;
    targets.desiredYieldGrade = p.DesiredYG;
    targets.useEbfLimit = interval;
    targets.ebfLimit = interval ? postprocess::EbfLimitForYield(p.DesiredYG, z) : 0;
    targets.desiredLiveWeight = p.DesiredSaleSBW;
    postprocess::FindEndPoints(run.DailyResults, lastDay, targets, run.EndPointDays);

    // The historical dressing percentage of the selected end point.
    static constexpr int DressingEndPoints[] = {EndPoint::Select, EndPoint::Choice, EndPoint::SaleWeight};
    const int dressing = w.window.dressingEndPoint;
    if (dressing >= 0 && dressing < 3)
        postprocess::ShiftDressing(run.DailyResults, lastDay, TextToDouble(w.window.dressingPercent[size_t(dressing)]),
                                   run.EndPointDays[size_t(DressingEndPoints[dressing])]);

    EconomicInputs e = ScenarioEconomicInputs(p, w.window.carcassDiscounts, w.window.yieldGradeDiscounts);
    e.saleCarcassWeight = requirement ? w.observed.carcassWeight : 0.0;
    e.veterinary = st_.animal.vetMed;
    e.other = st_.animal.otherCost;
    if (interval) {
        e.minYieldGrade = postprocess::LoweredYieldGrade(p.MinYG, z);
        e.maxYieldGrade = postprocess::LoweredYieldGrade(p.MaxYG, z);
    }
    e.salePrice = st_.animal.salePrice;   // $/kg carcass
    e.carcassBasis = true;
    ComputeRunEconomics(run, lastDay, e, out.cumulative);
    const DailyResultArrays &daily = run.DailyResults;

    // The day count of the economics window and the maturity ratios: the whole span, or up to the weighing.
    const int dayCount = st_.pass.mode == PassMode::WholeSpan ? run.SimulationDays : st_.pass.daysToWeighing;
    if (st_.animal.flag1 && showEconomics)
        showEconomics(st_.animal.id, dayCount, run.DailyInputs.DailyDietCost, daily.DailyDMI, out.cumulative);

    out.maturity.reset();
    if (w.options.sameMaturityDegree) {
        SameMaturityOptions m;
        m.initialDegree = rt::Val(w.window.maturityFrom.toStdString());
        m.finalDegree = rt::Val(w.window.maturityTo.toStdString());
        m.tolerancePercent = float(TextToDouble(w.window.equalWeightPercent));
        m.ignoreIfOutside = w.options.computeOutsideMaturityRange;
        m.outputToInput = w.options.feedEfficiencyOutputToInput;
        out.maturity = FeefEfficiencySameMaturityDegree(dayCount, p.AFSBW, daily.DailySBW, daily.DailyCW,
                                                        daily.DailyDMI, daily.DailyFFM, m);
    }

    if (requirement) {
        out.day = st_.pass.daysToWeighing;
    } else {
        const bool growthDays = w.options.useGrowthDays && st_.pass.mode == PassMode::PerPeriod;
        out.day = postprocess::RecordEndDay(run.EndPointDays, int(w.options.endPoint), growthDays, lastDay,
                                            st_.pass.daysToWeighing);
        out.noObservedDof = w.options.observedDofAsBackgroundDays && run.EndPointDays[EndPoint::BackgroundLot] < 1 &&
                            !postprocess::GrowthDaysEndRecord(growthDays, lastDay, st_.pass.daysToWeighing);
    }
}

ResultRecordInputs IndividualRun::RecordInputs(Work &w, const PassEconomics &economics) const
{
    const ProjectionInputValues &p = st_.run.ProjectionInputs;
    ResultRecordInputs in;
    in.requirement = st_.pass.mode == PassMode::Requirement;
    in.metric = st_.animal.metric;
    in.day = economics.day;
    in.daily = &st_.run.DailyResults;
    in.cumulative = &economics.cumulative;
    in.modelAdg = st_.pass.predictedAdg;
    in.modelDmi = st_.pass.predictedDmi;
    in.modelTotalDmi = st_.pass.predictedTotalDmi;
    in.modelFeedCost = st_.OutVar(growth::slot::OutFeedCost);
    in.modelFfm = st_.pass.predictedFfm;
    in.maturity = economics.maturity ? &*economics.maturity : nullptr;
    in.feedEfficiencyAsRatio = w.options.feedEfficiencyOutputToInput;
    in.meanBodyWeightMethod = w.options.requirementMethod == RequirementMethod::MeanBodyWeight;
    in.growthRateK = st_.GrowthRateK;
    in.vetMed = st_.animal.vetMed;
    in.processing = p.InProcessingCost;
    in.other = st_.animal.otherCost;
    in.freightSale = p.SaleCost;
    in.initialSbw = p.InitialSBW;
    in.settings = w.window.settings;
    return in;
}

void IndividualRun::AppendProjectionRecord(Work &w)
{
    PassEconomics economics;
    PostProcess(w, economics);
    if (economics.day < 1 || economics.day > st_.pass.lastDay) {
        ++w.projectionsShort;
        if (economics.noObservedDof)
            w.NoteWithoutObservedDof(st_.animal);
        return;
    }
    w.Records().AppendProjection(st_.animal.record, w.penId, w.ownerRecord, w.sex, st_.animal.metric,
                                ResultRecordValues(RecordInputs(w, economics)));
    ++w.projectionsWritten;
}

void IndividualRun::WritePeriodResults(Work &w, const db::Record &period)
{
    PassEconomics economics;
    PostProcess(w, economics);
    ResultRecordInputs in = RecordInputs(w, economics);
    // The Period record's own units.
    in.metric = YesNoOrNo(Field(period, "Metric", Whose::Animal(st_.animal.record, st_.animal.id)));
    w.Records().WritePeriod(PeriodKey(period), ResultRecordValues(in));
}

void IndividualRun::ClearPeriod(Work &w, const db::Record &period) { w.Records().ClearPeriodResults(PeriodKey(period)); }

void IndividualRun::ClearAnimalPeriods(Work &w, const db::Record &animal, int penId)
{
    const qlonglong record = CheckOn(animal, QStringLiteral("AnimalRecord"), 0).toLongLong();
    const db::Rows periods = w.AnimalPeriods(penId, record);
    for (size_t i = 0; i < periods.Count(); ++i)
        ClearPeriod(w, periods.At(i));
}

void IndividualRun::Finish(Work &w)
{
    // A commit that is not made (the database held by another program longer than the user waits, or
    // any other failure) leaves nothing of the passes in the file; the AFSBW computation, committed on
    // its own before them, stays, and the error box of a database held by another program says so.
    auto dropAll = [&w] {
        if (w.inTransaction && w.database)
            w.database->RollbackWhole();
        w.inTransaction = false;
    };
    try {
        Step(w, [&] {
            if (!w.inTransaction)
                return;
            db::Error e;
            if (w.database->Commit(&e)) {
                w.inTransaction = false;
                return;
            }
            if (db::IsBusy(e) && w.afsbwSaved)
                rt::Raise(e.code, AfsbwOnlySavedBusyMessage().toStdString(), e.source.toStdString());
            RaiseDatabase(e);
        });
    } catch (const RunEnds &) {
        dropAll();
        throw;
    }
    // Nothing of an uncommitted run is reported as done.
    if (w.inTransaction) {
        dropAll();
        throw RunEnds{Ending::Aborted};
    }
    // Errors are ignored while the run lets go of its statements and its database.
    w.penAnimals.reset();
    w.animalPeriods.reset();
    w.headCount.reset();
    w.animalDiets.reset();
    w.periodDiets.reset();
    w.records.reset();
    if (w.inTransaction)
        w.database->Rollback();
    w.inTransaction = false;
    w.database.reset();

    if (!st_.log.text.isEmpty() && showLog)
        showLog(st_.log.text);
    if (window_.resultsCurrent)
        window_.resultsCurrent();
    // The results step is a transaction of its own after the commit: one that gives up on a database held
    // by another program leaves the calculation saved, and its error box says so.
    Step(w, [&] {
        if (!updateDataResult)
            return;
        auto raiseNotSaved = [](int code, const QString &source) {
            rt::Raise(code, ResultsStepNotSavedBusyMessage().toStdString(), source.toStdString());
        };
        try {
            updateDataResult();
        } catch (const rt::RuntimeError &e) {
            const QString source = QString::fromStdString(e.source());
            if (db::IsBusy(db::Error{e.number(), QString(), source}))
                raiseNotSaved(e.number(), source);
            throw;
        } catch (const db::Error &e) {
            if (db::IsBusy(e))
                raiseNotSaved(e.code, e.source);
            throw;
        }
    });
    SayWhyNoProjection(w);
    if (w.options.showTimeElapsed) {
        w.busy.reset();
        Ui().Message(QStringLiteral("Time elapsed: ") + ElapsedTimeText(w.clock.elapsed()), MsgButtons::OK, MsgIcon::None);
    }
    Ui().ProcessEvents();
}

void IndividualRun::SayWhyNoProjection(Work &w)
{
    if (w.options.mode != RunMode::GainProjection || w.projectionsWritten > 0 || w.projectionsShort == 0)
        return;
    w.busy.reset();
    // With the end point taken from observed days on feed, neither more days nor another end point helps the
    // animals that have none: the message names them.
    Ui().Message(w.withoutObservedDof > 0 ? NoObservedDofMessage(w.withoutObservedDofNamed, w.withoutObservedDof)
                                          : NoProjectionMessage(),
                 MsgButtons::OK, MsgIcon::Information);
}

void IndividualRun::RunCleanUp(Work &w)
{
    // Every step of its own is done whatever the others do; its failures are ignored.
    w.penAnimals.reset();
    w.animalPeriods.reset();
    w.headCount.reset();
    w.animalDiets.reset();
    w.periodDiets.reset();
    w.records.reset();
    // A run that ends before its commit leaves nothing of its own transaction; rolling back never waits.
    if (w.database && w.inTransaction)
        w.database->RollbackWhole();
    w.inTransaction = false;
    w.database.reset();
    try {
        if (closeStatus)
            closeStatus();
    } catch (...) {
    }
    w.busy.reset();
}

} // namespace tarv
