-- Stored queries of the individual-management database.
--
-- Each block starts with "-- @query Name kind" (kind: select, action or result) and may give
-- "-- @parameters Name TYPE, ..." and "-- @order ..." (the order of its rows). A block whose SQL creates
-- a view is that view; any other block is named SQL, kept in StoredQuery and run with its parameters
-- bound by name. "-- @helper" blocks are views that other views read; they are not stored queries.
-- "-- @grouped Mode RowsView" expands its "-- @sum" and "-- @avg" column lists into the 14 grouped
-- result views of the mode: Result<Mode>_<PenOwnerSex|PenOwner|PenSex|Pen|OwnerSex|Owner|Sex><Sum|Avg>,
-- each grouped and ordered by its columns PenID, Owner and Sex.
--
-- Units. A record's Metric flag gives its units (kg, cm, cm2 against lb, in, in2). The equations work in
-- kg, cm and cm2: lb x 0.4536 = kg, in x 2.54 = cm, in2 x 6.4516 = cm2 (the installed settings' factors).
-- Constants fixed like the AFSBW formula of the program: 0.891 shrunk to empty body weight; full to
-- shrunk body weight 0.96 (installed settings).
-- Sex: the first letter of Sex, any case: B bull, S steer, H heifer, C cow. "Male" is bulls and steers.
-- Yes/no fields that are Null count as No; Metric Null means English.

---------------------------------------------------------------------------------------------------------
-- Selects
---------------------------------------------------------------------------------------------------------

-- @query SelectPen select
-- @order PenID
CREATE VIEW SelectPen AS
SELECT PenID, MIN(PenRecord) AS PenRecord, MIN(PenName) AS PenName
FROM Pen
WHERE PenID IS NOT NULL
GROUP BY PenID
ORDER BY PenID;

-- @query SelectPenAnimal select
-- @parameters PenRecordID INTEGER
-- @order AnimalRecord
SELECT Animal.*
FROM Animal
WHERE Animal.PenID = :PenRecordID
ORDER BY Animal.AnimalRecord;

-- @query SelectPenAnimalPeriod select
-- @parameters PenRecordID INTEGER, AnimalRecordID INTEGER
-- @order PerDate, PeriodRecord
SELECT Period.*, Period.Metric AS "Period.Metric", Animal.OwnerRecord AS OwnerRecord, Animal.Sex AS Sex,
       Animal.Metric AS "animal.metric", Animal.iDate AS "Animal.iDate"
FROM Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord
WHERE Animal.PenID = :PenRecordID AND Period.AnimalRecord = :AnimalRecordID
ORDER BY Period.PerDate, Period.PeriodRecord;

-- The diets of the animal's pen that apply to it: those still fed on or after its first day.
-- @query SelectPenAnimalDiet select
-- @parameters PenRecordID INTEGER, AnimalRecordID INTEGER
-- @order Diet.iDate, DietRecord
SELECT Diet.DietRecord, Diet.Days, Animal.iDate AS "Animal.iDate", Diet.Ionophore, Diet.iDate AS "Diet.iDate",
       Diet.RDMI, Diet.BCS, Diet.Activity, Diet.HideCode, Diet.Metric AS "Diet.Metric", Diet.Me, Diet.NEm,
       Diet.NEg, Diet.DietCost, Diet.Animals, Animal.AnimalRecord, Animal.OwnerRecord, Animal.Sex,
       Animal.Metric AS "animal.metric"
FROM (Animal INNER JOIN Pen ON Pen.PenID = Animal.PenID)
     INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord
WHERE Animal.PenID = :PenRecordID AND Animal.AnimalRecord = :AnimalRecordID
  AND (Animal.iDate IS NULL OR Diet.iDate IS NULL OR Diet.Days IS NULL
       OR date(Diet.iDate, '+' || Diet.Days || ' days') > Animal.iDate)
ORDER BY Diet.iDate, Diet.DietRecord;

-- The diets that apply to the animal up to the weighing of PeriodDate (a date), with that weighing.
-- @query SelectPenAnimalPeriodDiet select
-- @parameters PenRecordID INTEGER, AnimalRecordID INTEGER, PeriodDate DATE
-- @order Diet.iDate, DietRecord
SELECT Diet.DietRecord, Diet.Days, Animal.iDate AS "Animal.iDate", Diet.Ionophore, Diet.iDate AS "Diet.iDate",
       Diet.RDMI, Diet.BCS, Diet.Activity, Diet.HideCode, Diet.Metric AS "Diet.Metric", Diet.Me, Diet.NEm,
       Diet.NEg, Diet.DietCost, Diet.Animals,
       Period.PeriodRecord, Period.PerDate, Period.oDMI, Period.oADG, Period.PerBW, Period.IspBWShrunk,
       Period.Metric AS "Period.Metric",
       Animal.AnimalRecord, Animal.OwnerRecord, Animal.Sex, Animal.HCW, Animal.Metric AS "animal.metric"
FROM ((Animal INNER JOIN Pen ON Pen.PenID = Animal.PenID)
      INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord)
     INNER JOIN Period ON Period.AnimalRecord = Animal.AnimalRecord
WHERE Animal.PenID = :PenRecordID AND Animal.AnimalRecord = :AnimalRecordID
  AND Period.PerDate = :PeriodDate AND Diet.iDate <= :PeriodDate
  AND (Animal.iDate IS NULL OR Diet.Days IS NULL
       OR date(Diet.iDate, '+' || Diet.Days || ' days') > Animal.iDate)
ORDER BY Diet.iDate, Diet.DietRecord;

-- The weighings of the pen's animals that a diet of the pen reaches (the requirement pass predicts them).
-- @query SelectDistinctPenAnimalPeriodDiet select
-- @parameters PenRecordID INTEGER
-- @order Animal.AnimalRecord, PerDate, PeriodRecord
SELECT Period.PeriodRecord, Animal.Metric AS "animal.metric", Period.pTotalDMI, Period.pFeedCost,
       Animal.AnimalRecord AS "Animal.AnimalRecord", Animal.AnimalID AS "Animal.AnimalID", Period.PerDate
FROM Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord
WHERE Animal.PenID = :PenRecordID
  AND EXISTS (SELECT 1 FROM Pen INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord
              WHERE Pen.PenID = Animal.PenID AND Diet.iDate <= Period.PerDate)
ORDER BY Animal.AnimalRecord, Period.PerDate, Period.PeriodRecord;

-- Feed fed to the pen and its cost: dry matter in kg (the diets recorded in lb converted), cost in $;
-- no row when nothing fed is recorded.
-- @query DietFedCostSummary select
-- @parameters PenRecordID INTEGER
-- @order PenID
SELECT Pen.PenID AS PenID,
       SUM(CASE WHEN Diet.Metric = 1 THEN Diet.DMFed ELSE Diet.DMFed * 0.4536 END) AS TotalFeedFed,
       SUM(Diet.FeedFedCost) AS TotalFeedFedCost
FROM Pen INNER JOIN Diet ON Diet.PenRecord = Pen.PenRecord
WHERE Pen.PenID = :PenRecordID AND (Diet.DMFed IS NOT NULL OR Diet.FeedFedCost IS NOT NULL)
GROUP BY Pen.PenID;

---------------------------------------------------------------------------------------------------------
-- Diet cost from the feeds (the run, before the first pen; TEMP is dropped after 2 and after the last)
---------------------------------------------------------------------------------------------------------

-- Dry matter of each diet as fed: sum of amount x dry matter % of its feeds.
-- @query ComputeDietCost1 action
CREATE TABLE TEMP AS
SELECT DietRecord, SUM(AsFed * DMPct / 100.0) AS DietDM
FROM Feed
WHERE AsFed > 0 AND DMPct > 0
GROUP BY DietRecord;

-- Each feed's share of its diet's dry matter (%) and the cost of its dry matter ($/kg or $/lb DM).
-- @query ComputeDietCost2 action
UPDATE Feed SET
    DietPct = CASE WHEN AsFed > 0 AND DMPct > 0
                   THEN 100.0 * (AsFed * DMPct / 100.0)
                        / (SELECT TEMP.DietDM FROM TEMP WHERE TEMP.DietRecord = Feed.DietRecord) END,
    DMCost = CASE WHEN DMPct > 0 AND Price IS NOT NULL THEN Price / (DMPct / 100.0) END;

-- Diet cost: feed dry-matter costs weighted by their shares.
-- @query ComputeDietCost3 action
CREATE TABLE TEMP AS
SELECT DietRecord, SUM(DietPct * DMCost) / SUM(DietPct) AS cDietCost
FROM Feed
WHERE DietPct > 0 AND DMCost IS NOT NULL
GROUP BY DietRecord;

-- @query ComputeDietCost4 action
UPDATE Diet SET cDietCost = (SELECT TEMP.cDietCost FROM TEMP WHERE TEMP.DietRecord = Diet.DietRecord);

-- @query UpdateDietCost action
UPDATE Diet SET DietCost = cDietCost
WHERE DietRecord IN (SELECT DietRecord FROM TEMP);

-- Only diets without a cost of their own.
-- @query UpdateDietCostConditional action
UPDATE Diet SET DietCost = cDietCost
WHERE DietRecord IN (SELECT DietRecord FROM TEMP) AND IFNULL(DietCost, 0) <= 0;

-- @query DeleteProjection action
DELETE FROM Projection;

---------------------------------------------------------------------------------------------------------
-- AFSBW computation
---------------------------------------------------------------------------------------------------------

-- @query DeletepADG action
UPDATE Animal SET pADG = NULL WHERE pADG IS NOT NULL;

-- @query DeleteEBFandCF action
UPDATE Animal SET EBF = NULL, CF = NULL WHERE EBF IS NOT NULL OR CF IS NOT NULL;

-- Marbling score, degree and intramuscular fat from the graded score (100 to 999). The fat is
-- interpolated between the middles of the degrees (marbling.sql), past the ends along the end segments.
-- @query ComputeMarblingScores action
UPDATE Animal SET cMarbling = NULL, cIMF = NULL, cMarblingDegree = NULL
WHERE cMarbling IS NOT NULL OR cIMF IS NOT NULL OR cMarblingDegree IS NOT NULL;
UPDATE Animal SET
    cMarbling = Marbling,
    cIMF = (SELECT round(lo.IMF + (Animal.Marbling - (lo.ScoreLow + 50)) * (hi.IMF - lo.IMF) / (hi.ScoreLow - lo.ScoreLow), 2)
            FROM Marbling AS lo
                 INNER JOIN Marbling AS hi
                 ON hi.ScoreLow = (SELECT MIN(m.ScoreLow) FROM Marbling AS m WHERE m.ScoreLow > lo.ScoreLow)
            WHERE lo.ScoreLow = IFNULL((SELECT MAX(m.ScoreLow) FROM Marbling AS m
                                        WHERE m.ScoreLow + 50 <= Animal.Marbling
                                          AND m.ScoreLow < (SELECT MAX(x.ScoreLow) FROM Marbling AS x)),
                                       (SELECT MIN(x.ScoreLow) FROM Marbling AS x))),
    cMarblingDegree = (SELECT m.Degree FROM Marbling AS m
                       WHERE m.ScoreLow = IFNULL((SELECT MAX(x.ScoreLow) FROM Marbling AS x WHERE x.ScoreLow <= Animal.Marbling),
                                                 (SELECT MIN(x.ScoreLow) FROM Marbling AS x)))
WHERE Marbling > 0;

-- Marbling score and degree from intramuscular fat (%, ultrasound or chemical) where no score was
-- graded: the inverse of the interpolation above, to a whole score.
-- @query ComputeMrbfromIMF action
UPDATE Animal SET
    cMarbling = (SELECT round(lo.ScoreLow + 50 + (Animal.IMF - lo.IMF) * (hi.ScoreLow - lo.ScoreLow) / (hi.IMF - lo.IMF), 0)
                 FROM Marbling AS lo
                      INNER JOIN Marbling AS hi
                      ON hi.ScoreLow = (SELECT MIN(m.ScoreLow) FROM Marbling AS m WHERE m.ScoreLow > lo.ScoreLow)
                 WHERE lo.ScoreLow = IFNULL((SELECT MAX(m.ScoreLow) FROM Marbling AS m
                                             WHERE m.IMF <= Animal.IMF
                                               AND m.ScoreLow < (SELECT MAX(x.ScoreLow) FROM Marbling AS x)),
                                            (SELECT MIN(x.ScoreLow) FROM Marbling AS x))),
    cIMF = IMF
WHERE IMF > 0 AND IFNULL(Marbling, 0) <= 0;
UPDATE Animal SET
    cMarblingDegree = (SELECT m.Degree FROM Marbling AS m
                       WHERE m.ScoreLow = IFNULL((SELECT MAX(x.ScoreLow) FROM Marbling AS x WHERE x.ScoreLow <= Animal.cMarbling),
                                                 (SELECT MIN(x.ScoreLow) FROM Marbling AS x)))
WHERE IMF > 0 AND IFNULL(Marbling, 0) <= 0 AND cMarbling IS NOT NULL;

-- Empty body fat from carcass traits (NRC 2000 beef requirements; Guiroy et al. 2001):
--   EBF (%) = 17.76207 + 4.68142 FT + 0.01945 HCW + 0.81855 QG - 0.06754 REA
--   FT 12th-rib fat thickness (cm, BackFat), HCW hot carcass weight (kg), REA ribeye area (cm2, LMA),
--   QG marbling on the scale Slight 00 = 4.00, Small 00 = 5.00 (QG = marbling score / 100 + 1).
-- Classes, each touched by one query of each unit:
--   Carcass: steers, heifers and cows with HCW, fat, marbling and ribeye area;
--   Bulls: bulls with the same carcass data (the same equation);
--   US: bulls scanned alive by ultrasound (fat, ribeye area, IMF -> marbling, no HCW): HCW is the carcass
--       that the empty body of the scan weight gives, HCW = (0.891 x 0.96 x ScanBW - 32.29) / 1.316
--       (kg, the inverse of EBW = 1.316 HCW + 32.29);
--   _noLMA: any sex without ribeye area: REA is the one the carcass-grading standards expect for the
--       carcass weight, 11.0 in2 at 600 lb and 0.3 in2 more per 25 lb: REA (in2) = 11.0 + 0.012 (HCW lb - 600).

-- @query UpdateEBFCarcassEnglish action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * (BackFat * 2.54) + 0.01945 * (HCW * 0.4536)
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * (LMA * 6.4516), 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) <> 'B'
  AND HCW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFCarcassEnglishBulls action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * (BackFat * 2.54) + 0.01945 * (HCW * 0.4536)
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * (LMA * 6.4516), 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) = 'B'
  AND HCW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFUSEnglishBulls action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * (BackFat * 2.54)
                              + 0.01945 * ((0.891 * 0.96 * ScanBW * 0.4536 - 32.29) / 1.316)
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * (LMA * 6.4516), 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) = 'B'
  AND IFNULL(HCW, 0) <= 0 AND ScanBW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFCarcassEnglish_noLMA action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * (BackFat * 2.54) + 0.01945 * (HCW * 0.4536)
                              + 0.81855 * (cMarbling / 100.0 + 1)
                              - 0.06754 * ((11.0 + 0.012 * (HCW - 600)) * 6.4516), 2)
WHERE IFNULL(Metric, 0) = 0 AND IFNULL(LMA, 0) <= 0 AND HCW > 0 AND BackFat > 0 AND cMarbling > 0;

-- @query UpdateEBFCarcassMetric action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * BackFat + 0.01945 * HCW
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * LMA, 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) <> 'B'
  AND HCW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFCarcassMetricBulls action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * BackFat + 0.01945 * HCW
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * LMA, 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) = 'B'
  AND HCW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFUSMetricBulls action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * BackFat
                              + 0.01945 * ((0.891 * 0.96 * ScanBW - 32.29) / 1.316)
                              + 0.81855 * (cMarbling / 100.0 + 1) - 0.06754 * LMA, 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) = 'B'
  AND IFNULL(HCW, 0) <= 0 AND ScanBW > 0 AND BackFat > 0 AND cMarbling > 0 AND LMA > 0;

-- @query UpdateEBFCarcassMetric_noLMA action
UPDATE Animal SET EBF = round(17.76207 + 4.68142 * BackFat + 0.01945 * HCW
                              + 0.81855 * (cMarbling / 100.0 + 1)
                              - 0.06754 * ((11.0 + 0.012 * (HCW / 0.4536 - 600)) * 6.4516), 2)
WHERE Metric = 1 AND IFNULL(LMA, 0) <= 0 AND HCW > 0 AND BackFat > 0 AND cMarbling > 0;

-- Empty body fat from yield grade: EBF (%) = (YG + 0.60412) / 0.12721, the inverse of the yield grade
-- of the projection (YG = 0.12721 EBF - 0.60412); only where HCW is known, which the weight formula needs.
-- @query UpdateEBFfromHCWandYGEnglish action
UPDATE Animal SET EBF = round((YG + 0.60412) / 0.12721, 2)
WHERE IFNULL(Metric, 0) = 0 AND YG > 0 AND HCW > 0;

-- @query UpdateEBFfromHCWandYGMetric action
UPDATE Animal SET EBF = round((YG + 0.60412) / 0.12721, 2)
WHERE Metric = 1 AND YG > 0 AND HCW > 0;

-- The user's own final weight: shrunk as given, or full weight x 0.96.
-- @query UpdateAFSBWUserShrunk action
UPDATE Animal SET cAFSBW = FinalBW
WHERE FinalBW > 0 AND IsFinalBWShrunk = 1;

-- @query UpdateAFSBWUserNotShrunk action
UPDATE Animal SET cAFSBW = round(FinalBW * 0.96, 2)
WHERE FinalBW > 0 AND IFNULL(IsFinalBWShrunk, 0) = 0;

-- Weight at 28% empty body fat from EBF and the empty body of the carcass (the program's formula):
--   AFSBW (kg) = ((1.316 HCW + 32.29) + (28 - EBF) x 14.26) / 0.891,
-- for scanned bulls without HCW the empty body of the scan weight, 0.891 x 0.96 x ScanBW (kg).
-- "Conditional" queries fill only weights still empty.
-- @query UpdateAFSBWCarcassMetricConditional action
UPDATE Animal SET cAFSBW = round((CASE WHEN HCW > 0 THEN 1.316 * HCW + 32.29 ELSE 0.891 * 0.96 * ScanBW END
                                  + (28 - EBF) * 14.26) / 0.891, 2)
WHERE Metric = 1 AND EBF > 0 AND (HCW > 0 OR ScanBW > 0) AND cAFSBW IS NULL;

-- @query UpdateAFSBWCarcassEnglishConditional action
UPDATE Animal SET cAFSBW = round(((CASE WHEN HCW > 0 THEN 1.316 * HCW * 0.4536 + 32.29 ELSE 0.891 * 0.96 * ScanBW * 0.4536 END
                                   + (28 - EBF) * 14.26) / 0.891) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND EBF > 0 AND (HCW > 0 OR ScanBW > 0) AND cAFSBW IS NULL;

-- Frame score and weight from hip height (Beef Improvement Federation, hip height H in inches, age d
-- in days = months x 30.4; steers take the bull equation):
--   male:   FS = -11.548 + 0.4878 H - 0.0289 d + 0.00001947 d^2 + 0.0000334 H d;  AFSBW = 366.52 + 33.35 FS (kg)
--   female: FS = -11.7086 + 0.4723 H - 0.0239 d + 0.0000146 d^2 + 0.0000759 H d;  AFSBW = 293.2 + 26.7 FS (kg)
-- Age is the animal's age on its first day.
-- @query UpdateAFSBWHipHeightMaleEnglishConditional action
UPDATE Animal SET
    cFrameScore = round(-11.548 + 0.4878 * HipHeight - 0.0289 * (Age * 30.4) + 0.00001947 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000334 * HipHeight * (Age * 30.4), 2),
    cAFSBW = round((366.52 + 33.35 * (-11.548 + 0.4878 * HipHeight - 0.0289 * (Age * 30.4)
                   + 0.00001947 * (Age * 30.4) * (Age * 30.4) + 0.0000334 * HipHeight * (Age * 30.4))) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('B', 'S')
  AND HipHeight > 0 AND Age > 0 AND cAFSBW IS NULL;

-- @query UpdateAFSBWHipHeightFemaleEnglishConditional action
UPDATE Animal SET
    cFrameScore = round(-11.7086 + 0.4723 * HipHeight - 0.0239 * (Age * 30.4) + 0.0000146 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000759 * HipHeight * (Age * 30.4), 2),
    cAFSBW = round((293.2 + 26.7 * (-11.7086 + 0.4723 * HipHeight - 0.0239 * (Age * 30.4)
                   + 0.0000146 * (Age * 30.4) * (Age * 30.4) + 0.0000759 * HipHeight * (Age * 30.4))) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('H', 'C', 'F')
  AND HipHeight > 0 AND Age > 0 AND cAFSBW IS NULL;

-- @query UpdateAFSBWHipHeightMaleMetricConditional action
UPDATE Animal SET
    cFrameScore = round(-11.548 + 0.4878 * (HipHeight / 2.54) - 0.0289 * (Age * 30.4) + 0.00001947 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000334 * (HipHeight / 2.54) * (Age * 30.4), 2),
    cAFSBW = round(366.52 + 33.35 * (-11.548 + 0.4878 * (HipHeight / 2.54) - 0.0289 * (Age * 30.4)
                   + 0.00001947 * (Age * 30.4) * (Age * 30.4) + 0.0000334 * (HipHeight / 2.54) * (Age * 30.4)), 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('B', 'S')
  AND HipHeight > 0 AND Age > 0 AND cAFSBW IS NULL;

-- @query UpdateAFSBWHipHeightFemaleMetricConditional action
UPDATE Animal SET
    cFrameScore = round(-11.7086 + 0.4723 * (HipHeight / 2.54) - 0.0239 * (Age * 30.4) + 0.0000146 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000759 * (HipHeight / 2.54) * (Age * 30.4), 2),
    cAFSBW = round(293.2 + 26.7 * (-11.7086 + 0.4723 * (HipHeight / 2.54) - 0.0239 * (Age * 30.4)
                   + 0.0000146 * (Age * 30.4) * (Age * 30.4) + 0.0000759 * (HipHeight / 2.54) * (Age * 30.4)), 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('H', 'C', 'F')
  AND HipHeight > 0 AND Age > 0 AND cAFSBW IS NULL;

-- @query UpdateAFSBWHipHeightMaleEnglish action
UPDATE Animal SET
    cFrameScore = round(-11.548 + 0.4878 * HipHeight - 0.0289 * (Age * 30.4) + 0.00001947 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000334 * HipHeight * (Age * 30.4), 2),
    cAFSBW = round((366.52 + 33.35 * (-11.548 + 0.4878 * HipHeight - 0.0289 * (Age * 30.4)
                   + 0.00001947 * (Age * 30.4) * (Age * 30.4) + 0.0000334 * HipHeight * (Age * 30.4))) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('B', 'S')
  AND HipHeight > 0 AND Age > 0;

-- @query UpdateAFSBWHipHeightFemaleEnglish action
UPDATE Animal SET
    cFrameScore = round(-11.7086 + 0.4723 * HipHeight - 0.0239 * (Age * 30.4) + 0.0000146 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000759 * HipHeight * (Age * 30.4), 2),
    cAFSBW = round((293.2 + 26.7 * (-11.7086 + 0.4723 * HipHeight - 0.0239 * (Age * 30.4)
                   + 0.0000146 * (Age * 30.4) * (Age * 30.4) + 0.0000759 * HipHeight * (Age * 30.4))) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('H', 'C', 'F')
  AND HipHeight > 0 AND Age > 0;

-- @query UpdateAFSBWHipHeightMaleMetric action
UPDATE Animal SET
    cFrameScore = round(-11.548 + 0.4878 * (HipHeight / 2.54) - 0.0289 * (Age * 30.4) + 0.00001947 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000334 * (HipHeight / 2.54) * (Age * 30.4), 2),
    cAFSBW = round(366.52 + 33.35 * (-11.548 + 0.4878 * (HipHeight / 2.54) - 0.0289 * (Age * 30.4)
                   + 0.00001947 * (Age * 30.4) * (Age * 30.4) + 0.0000334 * (HipHeight / 2.54) * (Age * 30.4)), 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('B', 'S')
  AND HipHeight > 0 AND Age > 0;

-- @query UpdateAFSBWHipHeightFemaleMetric action
UPDATE Animal SET
    cFrameScore = round(-11.7086 + 0.4723 * (HipHeight / 2.54) - 0.0239 * (Age * 30.4) + 0.0000146 * (Age * 30.4) * (Age * 30.4)
                        + 0.0000759 * (HipHeight / 2.54) * (Age * 30.4), 2),
    cAFSBW = round(293.2 + 26.7 * (-11.7086 + 0.4723 * (HipHeight / 2.54) - 0.0239 * (Age * 30.4)
                   + 0.0000146 * (Age * 30.4) * (Age * 30.4) + 0.0000759 * (HipHeight / 2.54) * (Age * 30.4)), 2)
WHERE Metric = 1 AND upper(substr(trim(IFNULL(Sex, '')), 1, 1)) IN ('H', 'C', 'F')
  AND HipHeight > 0 AND Age > 0;

-- @query UpdateAFSBWCarcassMetric action
UPDATE Animal SET cAFSBW = round((CASE WHEN HCW > 0 THEN 1.316 * HCW + 32.29 ELSE 0.891 * 0.96 * ScanBW END
                                  + (28 - EBF) * 14.26) / 0.891, 2)
WHERE Metric = 1 AND EBF > 0 AND (HCW > 0 OR ScanBW > 0);

-- @query UpdateAFSBWCarcassEnglish action
UPDATE Animal SET cAFSBW = round(((CASE WHEN HCW > 0 THEN 1.316 * HCW * 0.4536 + 32.29 ELSE 0.891 * 0.96 * ScanBW * 0.4536 END
                                   + (28 - EBF) * 14.26) / 0.891) / 0.4536, 2)
WHERE IFNULL(Metric, 0) = 0 AND EBF > 0 AND (HCW > 0 OR ScanBW > 0);

-- EBF and CF at the weight found, from the weight formula and the carcass fat relation turned round:
--   EBF (%) = 28 - (0.891 AFSBW - EBW) / 14.26, EBW = 1.316 HCW + 32.29 (or 0.891 x 0.96 x ScanBW), kg;
--   CF (%) = (EBF + 0.647) / 0.9246 (from EBF = 0.9246 CF - 0.647).
-- @query UpdateEBFandCFfromAFSBWEnglish action
UPDATE Animal SET
    EBF = round(28 - (0.891 * cAFSBW * 0.4536
                      - CASE WHEN HCW > 0 THEN 1.316 * HCW * 0.4536 + 32.29 ELSE 0.891 * 0.96 * ScanBW * 0.4536 END) / 14.26, 2),
    CF = round((28 - (0.891 * cAFSBW * 0.4536
                      - CASE WHEN HCW > 0 THEN 1.316 * HCW * 0.4536 + 32.29 ELSE 0.891 * 0.96 * ScanBW * 0.4536 END) / 14.26
                + 0.647) / 0.9246, 2)
WHERE IFNULL(Metric, 0) = 0 AND cAFSBW > 0 AND (HCW > 0 OR ScanBW > 0);

-- @query UpdateEBFandCFfromAFSBWMetric action
UPDATE Animal SET
    EBF = round(28 - (0.891 * cAFSBW - CASE WHEN HCW > 0 THEN 1.316 * HCW + 32.29 ELSE 0.891 * 0.96 * ScanBW END) / 14.26, 2),
    CF = round((28 - (0.891 * cAFSBW - CASE WHEN HCW > 0 THEN 1.316 * HCW + 32.29 ELSE 0.891 * 0.96 * ScanBW END) / 14.26
                + 0.647) / 0.9246, 2)
WHERE Metric = 1 AND cAFSBW > 0 AND (HCW > 0 OR ScanBW > 0);

---------------------------------------------------------------------------------------------------------
-- Results step
---------------------------------------------------------------------------------------------------------

-- ResultTemp names the records that the result queries show: one row per Projection record (gain
-- projection) or per predicted Period record (feed requirement), with the animal, pen, owner and sex, and
-- IsLatest for the record that stands for the animal in the grouped results (its latest projection;
-- its last predicted weighing, the whole feeding period). The values come from the records themselves.
-- @query CreateProjectionResultTemp action
CREATE TABLE ResultTemp AS
SELECT 'Projection' AS Mode, Projection.ProjectionRecord AS RecordKey, Projection.AnimalRecord AS AnimalRecord,
       Animal.AnimalID AS AnimalID, Projection.PenID AS PenID, Projection.OwnerRecord AS OwnerRecord,
       Owner.OwnerName AS OwnerName, Projection.Sex AS Sex,
       CASE WHEN Projection.ProjectionRecord = (SELECT MAX(p.ProjectionRecord) FROM Projection AS p
                                                WHERE p.AnimalRecord IS Projection.AnimalRecord)
            THEN 1 ELSE 0 END AS IsLatest
FROM (Projection LEFT JOIN Animal ON Animal.AnimalRecord = Projection.AnimalRecord)
     LEFT JOIN Owner ON Owner.OwnerRecord = Projection.OwnerRecord;

-- @query CreatePerformanceResultTemp action
CREATE TABLE ResultTemp AS
SELECT 'Performance' AS Mode, Period.PeriodRecord AS RecordKey, Period.AnimalRecord AS AnimalRecord,
       Animal.AnimalID AS AnimalID, Animal.PenID AS PenID, Animal.OwnerRecord AS OwnerRecord,
       Owner.OwnerName AS OwnerName, Animal.Sex AS Sex,
       CASE WHEN Period.PeriodRecord = (SELECT q.PeriodRecord FROM Period AS q
                                        WHERE q.AnimalRecord = Period.AnimalRecord AND q.pTotalDMI IS NOT NULL
                                        ORDER BY q.PerDate DESC, q.PeriodRecord DESC LIMIT 1)
            THEN 1 ELSE 0 END AS IsLatest
FROM (Period INNER JOIN Animal ON Animal.AnimalRecord = Period.AnimalRecord)
     LEFT JOIN Owner ON Owner.OwnerRecord = Animal.OwnerRecord
WHERE Period.pTotalDMI IS NOT NULL;

-- Feed fed, from the amounts of the feeds: each feed, then each diet and pen (TEMP is dropped after
-- the last).
-- @query UpdateFeedFedAndCost action
UPDATE Feed SET
    DMFed = CASE WHEN AsFed IS NOT NULL AND DMPct IS NOT NULL THEN AsFed * DMPct / 100.0 END,
    FeedFedCost = CASE WHEN AsFed IS NOT NULL AND Price IS NOT NULL THEN AsFed * Price END;

-- @query UpdateFeedFedCost action
CREATE TABLE TEMP AS
SELECT Diet.DietRecord AS DietRecord, Diet.PenRecord AS PenRecord, SUM(Feed.DMFed) AS DMFed,
       SUM(Feed.FeedFedCost) AS FeedFedCost
FROM Diet INNER JOIN Feed ON Feed.DietRecord = Diet.DietRecord
GROUP BY Diet.DietRecord, Diet.PenRecord;
UPDATE Diet SET FeedFedCost = (SELECT TEMP.FeedFedCost FROM TEMP WHERE TEMP.DietRecord = Diet.DietRecord);
UPDATE Pen SET TotalFeedFedCost = (SELECT SUM(TEMP.FeedFedCost) FROM TEMP WHERE TEMP.PenRecord = Pen.PenRecord);

-- @query UpdateFeedFed action
UPDATE Diet SET DMFed = (SELECT TEMP.DMFed FROM TEMP WHERE TEMP.DietRecord = Diet.DietRecord);
UPDATE Pen SET TotalFeedFed = (SELECT SUM(TEMP.DMFed) FROM TEMP WHERE TEMP.PenRecord = Pen.PenRecord);

---------------------------------------------------------------------------------------------------------
-- Result queries (the results grid). By animal: every record in its own units (column Units). Grouped:
-- metric (weights, gains and intakes kg, costs per gain $/kg, breakeven prices $/100 kg), one record
-- per animal (IsLatest); Sum adds head, days, weights, intakes, feed, costs and returns and gives rates
-- as pooled ratios (total gain / total days, total intake / total gain, total cost / total gain);
-- Avg gives the mean per head. The breakeven day (0 none, 99999 after the allocation) and the growth
-- rate k when it marks a curve that could not be fitted (1e-99, -1e99) stay out of every sum and mean.
---------------------------------------------------------------------------------------------------------

-- @query ResultProjection_Individual result
-- @order PenID, AnimalRecord, DOF, ProjectionRecord
CREATE VIEW ResultProjection_Individual AS
SELECT r.PenID AS PenID, r.OwnerName AS Owner, r.AnimalID AS AnimalID, r.Sex AS Sex,
       CASE WHEN p.Metric = 1 THEN 'kg' ELSE 'lb' END AS Units,
       p.DOF, p.StartBW, p.EndBW, p.pADG, p.pDMI, p.pTotalDMI, p.pFeedEff, p.pKR, p.iEBF, p.fEBF, p.PredYG,
       p.pFeedCost, p.pPercentDMI, p.cTotalDMI, p.cFeedCost, p.PurchaseCost, p.VetMedProcCost, p.OtherCost,
       p.FreightSaleCost, p.YardageCost, p.IntAnimal, p.IntFeed, p.TotalCost, p.CarcassDisc, p.YGDisc,
       p.grosssale, p.NetReturn, p.FeedCostperGain, p.TotalCostperGain, p.BrkEven, p.SaleBrkEven,
       p.PurchaseBrkEven, r.AnimalRecord AS AnimalRecord, p.ProjectionRecord AS ProjectionRecord
FROM ResultTemp AS r INNER JOIN Projection AS p ON p.ProjectionRecord = r.RecordKey
WHERE r.Mode = 'Projection'
ORDER BY r.PenID, r.AnimalRecord, p.DOF, p.ProjectionRecord;

-- @helper ResultPerformance_Periods
CREATE VIEW ResultPerformance_Periods AS
SELECT r.PenID AS PenID, r.OwnerName AS Owner, r.AnimalID AS AnimalID, r.Sex AS Sex,
       CASE WHEN p.Metric = 1 THEN 'kg' ELSE 'lb' END AS Units,
       p.PerDate, p.DOF, p.PerBW, p.oADG, p.oDMI, p.StartBW, p.EndBW, p.pADG, p.pDMI, p.pTotalDMI, p.pFeedEff,
       p.pKR, p.k, p.iEBF, p.fEBF, p.PredYG, p.pFeedCost, p.pPercentDMI, p.cTotalDMI, p.cFeedCost,
       p.PurchaseCost, p.VetMedProcCost, p.OtherCost, p.FreightSaleCost, p.YardageCost, p.IntAnimal,
       p.IntFeed, p.TotalCost, p.CarcassDisc, p.YGDisc, p.grosssale, p.NetReturn, p.FeedCostperGain,
       p.TotalCostperGain, p.BrkEven, p.SaleBrkEven, p.PurchaseBrkEven, r.AnimalRecord AS AnimalRecord,
       p.PeriodRecord AS PeriodRecord, r.IsLatest AS IsLatest
FROM ResultTemp AS r INNER JOIN Period AS p ON p.PeriodRecord = r.RecordKey
WHERE r.Mode = 'Performance';

-- The whole feeding period of each animal: its last predicted weighing.
-- @query ResultPerformance_Individual result
-- @order PenID, AnimalRecord
CREATE VIEW ResultPerformance_Individual AS
SELECT * FROM ResultPerformance_Periods WHERE IsLatest = 1
ORDER BY PenID, AnimalRecord, PerDate, PeriodRecord;

-- @query ResultPerformance_Individual_AllPeriods result
-- @order PenID, AnimalRecord, PerDate, PeriodRecord
CREATE VIEW ResultPerformance_Individual_AllPeriods AS
SELECT * FROM ResultPerformance_Periods
ORDER BY PenID, AnimalRecord, PerDate, PeriodRecord;

-- One metric row per animal for the grouped views; w turns lb into kg.
-- @helper ResultProjection_Rows
CREATE VIEW ResultProjection_Rows AS
SELECT r.PenID AS PenID, IFNULL(r.OwnerName, CAST(r.OwnerRecord AS TEXT)) AS Owner, r.Sex AS Sex,
       p.DOF AS DOF, p.StartBW * p.w AS StartBW, p.EndBW * p.w AS EndBW, (p.EndBW - p.StartBW) * p.w AS Gain,
       p.pADG * p.w AS pADG, p.pDMI * p.w AS pDMI, p.pTotalDMI * p.w AS pTotalDMI, p.cTotalDMI * p.w AS cTotalDMI,
       p.pFeedEff AS pFeedEff, p.iEBF AS iEBF, p.fEBF AS fEBF, p.PredYG AS PredYG, p.pKR AS pKR,
       CASE WHEN p.k IS NULL OR abs(p.k) >= 1e99 OR (p.k <> 0 AND abs(p.k) <= 1e-99) THEN NULL ELSE p.k END AS k,
       CASE WHEN p.BrkEven IN (0, 99999) THEN NULL ELSE p.BrkEven END AS BrkEven,
       p.pFeedCost AS pFeedCost, p.cFeedCost AS cFeedCost, p.PurchaseCost AS PurchaseCost, p.TotalCost AS TotalCost,
       p.grosssale AS grosssale, p.NetReturn AS NetReturn, p.FeedCostperGain / p.w AS FeedCostperGain,
       p.TotalCostperGain / p.w AS TotalCostperGain, p.SaleBrkEven / p.w AS SaleBrkEven,
       p.PurchaseBrkEven / p.w AS PurchaseBrkEven
FROM ResultTemp AS r
     INNER JOIN (SELECT *, CASE WHEN Metric = 1 THEN 1.0 ELSE 0.4536 END AS w FROM Projection) AS p
     ON p.ProjectionRecord = r.RecordKey
WHERE r.Mode = 'Projection' AND r.IsLatest = 1;

-- @helper ResultPerformance_Rows
CREATE VIEW ResultPerformance_Rows AS
SELECT r.PenID AS PenID, IFNULL(r.OwnerName, CAST(r.OwnerRecord AS TEXT)) AS Owner, r.Sex AS Sex,
       p.DOF AS DOF, p.StartBW * p.w AS StartBW, p.EndBW * p.w AS EndBW, (p.EndBW - p.StartBW) * p.w AS Gain,
       p.pADG * p.w AS pADG, p.pDMI * p.w AS pDMI, p.pTotalDMI * p.w AS pTotalDMI, p.cTotalDMI * p.w AS cTotalDMI,
       p.pFeedEff AS pFeedEff, p.iEBF AS iEBF, p.fEBF AS fEBF, p.PredYG AS PredYG, p.pKR AS pKR,
       CASE WHEN p.k IS NULL OR abs(p.k) >= 1e99 OR (p.k <> 0 AND abs(p.k) <= 1e-99) THEN NULL ELSE p.k END AS k,
       CASE WHEN p.BrkEven IN (0, 99999) THEN NULL ELSE p.BrkEven END AS BrkEven,
       p.pFeedCost AS pFeedCost, p.cFeedCost AS cFeedCost, p.PurchaseCost AS PurchaseCost, p.TotalCost AS TotalCost,
       p.grosssale AS grosssale, p.NetReturn AS NetReturn, p.FeedCostperGain / p.w AS FeedCostperGain,
       p.TotalCostperGain / p.w AS TotalCostperGain, p.SaleBrkEven / p.w AS SaleBrkEven,
       p.PurchaseBrkEven / p.w AS PurchaseBrkEven
FROM ResultTemp AS r
     INNER JOIN (SELECT *, CASE WHEN Metric = 1 THEN 1.0 ELSE 0.4536 END AS w FROM Period) AS p
     ON p.PeriodRecord = r.RecordKey
WHERE r.Mode = 'Performance' AND r.IsLatest = 1;

-- @grouped Projection ResultProjection_Rows
-- @sum
COUNT(*) AS Head, SUM(DOF) AS HeadDays, SUM(StartBW) AS StartBW, SUM(EndBW) AS EndBW, SUM(Gain) AS Gain,
SUM(Gain) / NULLIF(SUM(DOF), 0) AS ADG, SUM(pTotalDMI) / NULLIF(SUM(DOF), 0) AS DMI,
SUM(pTotalDMI) AS TotalDMI, SUM(cTotalDMI) AS FedDMI, SUM(pTotalDMI) / NULLIF(SUM(Gain), 0) AS FeedToGain,
SUM(pFeedCost) AS FeedCost, SUM(cFeedCost) AS FedFeedCost, SUM(PurchaseCost) AS PurchaseCost,
SUM(TotalCost) AS TotalCost, SUM(grosssale) AS GrossSale, SUM(NetReturn) AS NetReturn,
SUM(pFeedCost) / NULLIF(SUM(Gain), 0) AS FeedCostperGain,
(SUM(TotalCost) - SUM(PurchaseCost)) / NULLIF(SUM(Gain), 0) AS TotalCostperGain,
SUM(TotalCost) * 100 / NULLIF(SUM(EndBW), 0) AS SaleBrkEven,
(SUM(grosssale) - (SUM(TotalCost) - SUM(PurchaseCost))) * 100 / NULLIF(SUM(StartBW), 0) AS PurchaseBrkEven
-- @avg
COUNT(*) AS Head, AVG(DOF) AS DOF, AVG(StartBW) AS StartBW, AVG(EndBW) AS EndBW, AVG(Gain) AS Gain,
AVG(pADG) AS pADG, AVG(pDMI) AS pDMI, AVG(pTotalDMI) AS pTotalDMI, AVG(cTotalDMI) AS cTotalDMI,
AVG(pFeedEff) AS pFeedEff, AVG(iEBF) AS iEBF, AVG(fEBF) AS fEBF, AVG(PredYG) AS PredYG, AVG(pKR) AS pKR,
AVG(k) AS k, AVG(BrkEven) AS BrkEven, AVG(pFeedCost) AS pFeedCost, AVG(cFeedCost) AS cFeedCost,
AVG(PurchaseCost) AS PurchaseCost, AVG(TotalCost) AS TotalCost, AVG(grosssale) AS grosssale,
AVG(NetReturn) AS NetReturn, AVG(FeedCostperGain) AS FeedCostperGain, AVG(TotalCostperGain) AS TotalCostperGain,
AVG(SaleBrkEven) AS SaleBrkEven, AVG(PurchaseBrkEven) AS PurchaseBrkEven
-- @end

-- @grouped Performance ResultPerformance_Rows
-- @sum
COUNT(*) AS Head, SUM(DOF) AS HeadDays, SUM(StartBW) AS StartBW, SUM(EndBW) AS EndBW, SUM(Gain) AS Gain,
SUM(Gain) / NULLIF(SUM(DOF), 0) AS ADG, SUM(pTotalDMI) / NULLIF(SUM(DOF), 0) AS DMI,
SUM(pTotalDMI) AS TotalDMI, SUM(cTotalDMI) AS FedDMI, SUM(pTotalDMI) / NULLIF(SUM(Gain), 0) AS FeedToGain,
SUM(pFeedCost) AS FeedCost, SUM(cFeedCost) AS FedFeedCost, SUM(PurchaseCost) AS PurchaseCost,
SUM(TotalCost) AS TotalCost, SUM(grosssale) AS GrossSale, SUM(NetReturn) AS NetReturn,
SUM(pFeedCost) / NULLIF(SUM(Gain), 0) AS FeedCostperGain,
(SUM(TotalCost) - SUM(PurchaseCost)) / NULLIF(SUM(Gain), 0) AS TotalCostperGain,
SUM(TotalCost) * 100 / NULLIF(SUM(EndBW), 0) AS SaleBrkEven,
(SUM(grosssale) - (SUM(TotalCost) - SUM(PurchaseCost))) * 100 / NULLIF(SUM(StartBW), 0) AS PurchaseBrkEven
-- @avg
COUNT(*) AS Head, AVG(DOF) AS DOF, AVG(StartBW) AS StartBW, AVG(EndBW) AS EndBW, AVG(Gain) AS Gain,
AVG(pADG) AS pADG, AVG(pDMI) AS pDMI, AVG(pTotalDMI) AS pTotalDMI, AVG(cTotalDMI) AS cTotalDMI,
AVG(pFeedEff) AS pFeedEff, AVG(iEBF) AS iEBF, AVG(fEBF) AS fEBF, AVG(PredYG) AS PredYG, AVG(pKR) AS pKR,
AVG(k) AS k, AVG(BrkEven) AS BrkEven, AVG(pFeedCost) AS pFeedCost, AVG(cFeedCost) AS cFeedCost,
AVG(PurchaseCost) AS PurchaseCost, AVG(TotalCost) AS TotalCost, AVG(grosssale) AS grosssale,
AVG(NetReturn) AS NetReturn, AVG(FeedCostperGain) AS FeedCostperGain, AVG(TotalCostperGain) AS TotalCostperGain,
AVG(SaleBrkEven) AS SaleBrkEven, AVG(PurchaseBrkEven) AS PurchaseBrkEven
-- @end
