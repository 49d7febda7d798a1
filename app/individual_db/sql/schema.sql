-- Tables of the individual-management database (the template Default.MDB is made from this file,
-- marbling.sql and queries.sql at build time).
--
-- Rules kept by every table:
-- - The first field is the key, numbered by the database; AUTOINCREMENT never gives a deleted key again.
-- - Declared types: INTEGER (whole number), DOUBLE and FLOAT (numbers), BOOLEAN (yes/no, 0 or 1),
--   DATE (ISO text yyyy-mm-dd), TEXT. A CHECK on every field refuses a value of another kind, whoever
--   writes it.
-- - Records with a yes/no field Metric carry their own units: true kg, cm, cm2, Mcal/kg, $/kg;
--   false lb, in, in2, Mcal/lb, $/lb. Money is $ per head unless a description says otherwise.
-- - The fields that the program and the stored queries compute stand at fixed positions (counted from
--   0): Animal 28, 30, 31 and 34 to 38; Period 7 and after; Feed 6 and after; Diet 11 and after; Pen 5
--   and after; none in Owner. The workbook exchange marks them as outputs.
-- - Every field of the six input tables has a description in FieldDescription.

CREATE TABLE Pen (
    PenRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    PenID INTEGER CHECK (typeof(PenID) IN ('integer', 'null')),
    PenName TEXT,
    Location TEXT,
    Capacity INTEGER CHECK (typeof(Capacity) IN ('integer', 'null')),
    -- 5 and after: computed
    TotalFeedFed DOUBLE CHECK (typeof(TotalFeedFed) NOT IN ('text', 'blob')),
    TotalFeedFedCost DOUBLE CHECK (typeof(TotalFeedFedCost) NOT IN ('text', 'blob'))
);

CREATE TABLE Owner (
    OwnerRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    OwnerName TEXT,
    Address TEXT,
    Phone TEXT,
    Email TEXT
);

-- Diet: inputs outnumber the ten places before the computed ones (1 to 10). The positions hold: the
-- inputs HideCode, Ionophore and RDMI stand at 11 to 13, among the computed fields, and DietCost (14)
-- is the user's own cost or the one computed from the feeds.
CREATE TABLE Diet (
    DietRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    PenRecord INTEGER CHECK (typeof(PenRecord) IN ('integer', 'null')),
    iDate DATE CHECK (iDate IS NULL OR (typeof(iDate) = 'text' AND date(iDate, '+0 days') IS iDate)),
    Days INTEGER CHECK (typeof(Days) IN ('integer', 'null')),
    Animals INTEGER CHECK (typeof(Animals) IN ('integer', 'null')),
    Metric BOOLEAN DEFAULT 0 CHECK (Metric IS NULL OR Metric IN (0, 1)),
    Me DOUBLE CHECK (typeof(Me) NOT IN ('text', 'blob')),
    NEm DOUBLE CHECK (typeof(NEm) NOT IN ('text', 'blob')),
    NEg DOUBLE CHECK (typeof(NEg) NOT IN ('text', 'blob')),
    BCS DOUBLE CHECK (typeof(BCS) NOT IN ('text', 'blob')),
    Activity DOUBLE CHECK (typeof(Activity) NOT IN ('text', 'blob')),
    -- 11 and after: computed, and the inputs that did not fit before them
    HideCode DOUBLE CHECK (typeof(HideCode) NOT IN ('text', 'blob')),
    Ionophore BOOLEAN DEFAULT 0 CHECK (Ionophore IS NULL OR Ionophore IN (0, 1)),
    RDMI DOUBLE CHECK (typeof(RDMI) NOT IN ('text', 'blob')),
    DietCost DOUBLE CHECK (typeof(DietCost) NOT IN ('text', 'blob')),
    cDietCost DOUBLE CHECK (typeof(cDietCost) NOT IN ('text', 'blob')),
    DMFed DOUBLE CHECK (typeof(DMFed) NOT IN ('text', 'blob')),
    FeedFedCost DOUBLE CHECK (typeof(FeedFedCost) NOT IN ('text', 'blob'))
);

-- Feed: units follow the Metric flag of the feed's diet.
CREATE TABLE Feed (
    FeedRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    DietRecord INTEGER CHECK (typeof(DietRecord) IN ('integer', 'null')),
    FeedName TEXT,
    DMPct DOUBLE CHECK (typeof(DMPct) NOT IN ('text', 'blob')),
    Price DOUBLE CHECK (typeof(Price) NOT IN ('text', 'blob')),
    AsFed DOUBLE CHECK (typeof(AsFed) NOT IN ('text', 'blob')),
    -- 6 and after: computed
    DietPct DOUBLE CHECK (typeof(DietPct) NOT IN ('text', 'blob')),
    DMCost DOUBLE CHECK (typeof(DMCost) NOT IN ('text', 'blob')),
    DMFed DOUBLE CHECK (typeof(DMFed) NOT IN ('text', 'blob')),
    FeedFedCost DOUBLE CHECK (typeof(FeedFedCost) NOT IN ('text', 'blob'))
);

-- Animal: computed fields at 28, 30, 31 and 34 to 38; every other position is an input.
CREATE TABLE Animal (
    AnimalRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    AnimalID TEXT,
    PenID INTEGER CHECK (typeof(PenID) IN ('integer', 'null')),
    OwnerRecord INTEGER CHECK (typeof(OwnerRecord) IN ('integer', 'null')),
    Sex TEXT,
    Metric BOOLEAN DEFAULT 0 CHECK (Metric IS NULL OR Metric IN (0, 1)),
    iDate DATE CHECK (iDate IS NULL OR (typeof(iDate) = 'text' AND date(iDate, '+0 days') IS iDate)),
    iBW DOUBLE CHECK (typeof(iBW) NOT IN ('text', 'blob')),
    IsiBWShrunk BOOLEAN DEFAULT 0 CHECK (IsiBWShrunk IS NULL OR IsiBWShrunk IN (0, 1)),
    iEBFo DOUBLE CHECK (typeof(iEBFo) NOT IN ('text', 'blob')),
    Age DOUBLE CHECK (typeof(Age) NOT IN ('text', 'blob')),
    Beef BOOLEAN DEFAULT 0 CHECK (Beef IS NULL OR Beef IN (0, 1)),
    Implants BOOLEAN DEFAULT 0 CHECK (Implants IS NULL OR Implants IN (0, 1)),
    Holstein BOOLEAN DEFAULT 0 CHECK (Holstein IS NULL OR Holstein IN (0, 1)),
    Purchase DOUBLE CHECK (typeof(Purchase) NOT IN ('text', 'blob')),
    SalePrice DOUBLE CHECK (typeof(SalePrice) NOT IN ('text', 'blob')),
    VetMed DOUBLE CHECK (typeof(VetMed) NOT IN ('text', 'blob')),
    Other DOUBLE CHECK (typeof(Other) NOT IN ('text', 'blob')),
    FreightSale DOUBLE CHECK (typeof(FreightSale) NOT IN ('text', 'blob')),
    Flag1 BOOLEAN DEFAULT 0 CHECK (Flag1 IS NULL OR Flag1 IN (0, 1)),
    oDOF FLOAT CHECK (typeof(oDOF) NOT IN ('text', 'blob')),
    RDMI DOUBLE CHECK (typeof(RDMI) NOT IN ('text', 'blob')),
    HipHeight DOUBLE CHECK (typeof(HipHeight) NOT IN ('text', 'blob')),
    LMA DOUBLE CHECK (typeof(LMA) NOT IN ('text', 'blob')),
    BackFat DOUBLE CHECK (typeof(BackFat) NOT IN ('text', 'blob')),
    Marbling DOUBLE CHECK (typeof(Marbling) NOT IN ('text', 'blob')),
    IMF DOUBLE CHECK (typeof(IMF) NOT IN ('text', 'blob')),
    FinalBW DOUBLE CHECK (typeof(FinalBW) NOT IN ('text', 'blob')),
    cAFSBW DOUBLE CHECK (typeof(cAFSBW) NOT IN ('text', 'blob')),                 -- 28
    HCW DOUBLE CHECK (typeof(HCW) NOT IN ('text', 'blob')),
    EBF DOUBLE CHECK (typeof(EBF) NOT IN ('text', 'blob')),                       -- 30
    CF DOUBLE CHECK (typeof(CF) NOT IN ('text', 'blob')),                         -- 31
    rFAT DOUBLE CHECK (typeof(rFAT) NOT IN ('text', 'blob')),
    YG DOUBLE CHECK (typeof(YG) NOT IN ('text', 'blob')),
    cMarbling DOUBLE CHECK (typeof(cMarbling) NOT IN ('text', 'blob')),           -- 34
    cIMF DOUBLE CHECK (typeof(cIMF) NOT IN ('text', 'blob')),
    cFrameScore DOUBLE CHECK (typeof(cFrameScore) NOT IN ('text', 'blob')),
    pADG DOUBLE CHECK (typeof(pADG) NOT IN ('text', 'blob')),
    cMarblingDegree TEXT,                                                                -- 38
    IsFinalBWShrunk BOOLEAN DEFAULT 0 CHECK (IsFinalBWShrunk IS NULL OR IsFinalBWShrunk IN (0, 1)),
    ScanBW DOUBLE CHECK (typeof(ScanBW) NOT IN ('text', 'blob'))
);

-- Period: inputs outnumber the six places before the computed ones (1 to 6); the positions hold and
-- the input oDMI stands at 7, among the computed fields.
CREATE TABLE Period (
    PeriodRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    AnimalRecord INTEGER CHECK (typeof(AnimalRecord) IN ('integer', 'null')),
    PerDate DATE CHECK (PerDate IS NULL OR (typeof(PerDate) = 'text' AND date(PerDate, '+0 days') IS PerDate)),
    PerBW DOUBLE CHECK (typeof(PerBW) NOT IN ('text', 'blob')),
    IspBWShrunk BOOLEAN DEFAULT 0 CHECK (IspBWShrunk IS NULL OR IspBWShrunk IN (0, 1)),
    Metric BOOLEAN DEFAULT 0 CHECK (Metric IS NULL OR Metric IN (0, 1)),
    oADG DOUBLE CHECK (typeof(oADG) NOT IN ('text', 'blob')),
    -- 7 and after: computed, and the input that did not fit before them
    oDMI DOUBLE CHECK (typeof(oDMI) NOT IN ('text', 'blob')),
    iEBF DOUBLE CHECK (typeof(iEBF) NOT IN ('text', 'blob')),
    fEBF DOUBLE CHECK (typeof(fEBF) NOT IN ('text', 'blob')),
    PredYG DOUBLE CHECK (typeof(PredYG) NOT IN ('text', 'blob')),
    pDMI DOUBLE CHECK (typeof(pDMI) NOT IN ('text', 'blob')),
    pFFM DOUBLE CHECK (typeof(pFFM) NOT IN ('text', 'blob')),
    pTotalDMI DOUBLE CHECK (typeof(pTotalDMI) NOT IN ('text', 'blob')),
    pADG DOUBLE CHECK (typeof(pADG) NOT IN ('text', 'blob')),
    StartBW DOUBLE CHECK (typeof(StartBW) NOT IN ('text', 'blob')),
    EndBW DOUBLE CHECK (typeof(EndBW) NOT IN ('text', 'blob')),
    "SRu Body ADG" DOUBLE CHECK (typeof("SRu Body ADG") NOT IN ('text', 'blob')),
    "SRu Carcass ADG" DOUBLE CHECK (typeof("SRu Carcass ADG") NOT IN ('text', 'blob')),
    "SRu pDMI" DOUBLE CHECK (typeof("SRu pDMI") NOT IN ('text', 'blob')),
    "SRu Body feed efficiency" DOUBLE CHECK (typeof("SRu Body feed efficiency") NOT IN ('text', 'blob')),
    "SRu Carcass feed efficiency" DOUBLE CHECK (typeof("SRu Carcass feed efficiency") NOT IN ('text', 'blob')),
    "SRu StartBW" DOUBLE CHECK (typeof("SRu StartBW") NOT IN ('text', 'blob')),
    "SRu EndBW" DOUBLE CHECK (typeof("SRu EndBW") NOT IN ('text', 'blob')),
    B DOUBLE CHECK (typeof(B) NOT IN ('text', 'blob')),
    pFeedEff DOUBLE CHECK (typeof(pFeedEff) NOT IN ('text', 'blob')),
    pKR DOUBLE CHECK (typeof(pKR) NOT IN ('text', 'blob')),
    "SRu KR" DOUBLE CHECK (typeof("SRu KR") NOT IN ('text', 'blob')),
    k DOUBLE CHECK (typeof(k) NOT IN ('text', 'blob')),
    pFeedCost DOUBLE CHECK (typeof(pFeedCost) NOT IN ('text', 'blob')),
    DOF INTEGER CHECK (typeof(DOF) IN ('integer', 'null')),
    PurchaseCost DOUBLE CHECK (typeof(PurchaseCost) NOT IN ('text', 'blob')),
    VetMedProcCost DOUBLE CHECK (typeof(VetMedProcCost) NOT IN ('text', 'blob')),
    OtherCost DOUBLE CHECK (typeof(OtherCost) NOT IN ('text', 'blob')),
    FreightSaleCost DOUBLE CHECK (typeof(FreightSaleCost) NOT IN ('text', 'blob')),
    YardageCost DOUBLE CHECK (typeof(YardageCost) NOT IN ('text', 'blob')),
    IntAnimal DOUBLE CHECK (typeof(IntAnimal) NOT IN ('text', 'blob')),
    IntFeed DOUBLE CHECK (typeof(IntFeed) NOT IN ('text', 'blob')),
    TotalCost DOUBLE CHECK (typeof(TotalCost) NOT IN ('text', 'blob')),
    CarcassDisc DOUBLE CHECK (typeof(CarcassDisc) NOT IN ('text', 'blob')),
    YGDisc DOUBLE CHECK (typeof(YGDisc) NOT IN ('text', 'blob')),
    grosssale DOUBLE CHECK (typeof(grosssale) NOT IN ('text', 'blob')),
    NetReturn DOUBLE CHECK (typeof(NetReturn) NOT IN ('text', 'blob')),
    FeedCostperGain DOUBLE CHECK (typeof(FeedCostperGain) NOT IN ('text', 'blob')),
    TotalCostperGain DOUBLE CHECK (typeof(TotalCostperGain) NOT IN ('text', 'blob')),
    BrkEven INTEGER CHECK (typeof(BrkEven) IN ('integer', 'null')),
    SaleBrkEven DOUBLE CHECK (typeof(SaleBrkEven) NOT IN ('text', 'blob')),
    PurchaseBrkEven DOUBLE CHECK (typeof(PurchaseBrkEven) NOT IN ('text', 'blob')),
    pPercentDMI DOUBLE CHECK (typeof(pPercentDMI) NOT IN ('text', 'blob')),
    cTotalDMI DOUBLE CHECK (typeof(cTotalDMI) NOT IN ('text', 'blob')),
    pPercentFeedCost DOUBLE CHECK (typeof(pPercentFeedCost) NOT IN ('text', 'blob')),
    cFeedCost DOUBLE CHECK (typeof(cFeedCost) NOT IN ('text', 'blob')),
    -- The run's own economics, kept apart so that the results step always starts from them; only the
    -- run writes these.
    RunIntFeed DOUBLE CHECK (typeof(RunIntFeed) NOT IN ('text', 'blob')),
    RunTotalCost DOUBLE CHECK (typeof(RunTotalCost) NOT IN ('text', 'blob')),
    RunNetReturn DOUBLE CHECK (typeof(RunNetReturn) NOT IN ('text', 'blob')),
    RunBrkEven INTEGER CHECK (typeof(RunBrkEven) IN ('integer', 'null'))
);

-- Projection: one record per animal or per period, appended by the run.
CREATE TABLE Projection (
    ProjectionRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    AnimalRecord INTEGER CHECK (typeof(AnimalRecord) IN ('integer', 'null')),
    PenID INTEGER CHECK (typeof(PenID) IN ('integer', 'null')),
    OwnerRecord INTEGER CHECK (typeof(OwnerRecord) IN ('integer', 'null')),
    Sex TEXT,
    Metric BOOLEAN DEFAULT 0 CHECK (Metric IS NULL OR Metric IN (0, 1)),
    iEBF DOUBLE CHECK (typeof(iEBF) NOT IN ('text', 'blob')),
    fEBF DOUBLE CHECK (typeof(fEBF) NOT IN ('text', 'blob')),
    PredYG DOUBLE CHECK (typeof(PredYG) NOT IN ('text', 'blob')),
    pDMI DOUBLE CHECK (typeof(pDMI) NOT IN ('text', 'blob')),
    pFFM DOUBLE CHECK (typeof(pFFM) NOT IN ('text', 'blob')),
    pTotalDMI DOUBLE CHECK (typeof(pTotalDMI) NOT IN ('text', 'blob')),
    pADG DOUBLE CHECK (typeof(pADG) NOT IN ('text', 'blob')),
    StartBW DOUBLE CHECK (typeof(StartBW) NOT IN ('text', 'blob')),
    EndBW DOUBLE CHECK (typeof(EndBW) NOT IN ('text', 'blob')),
    "SRu Body ADG" DOUBLE CHECK (typeof("SRu Body ADG") NOT IN ('text', 'blob')),
    "SRu Carcass ADG" DOUBLE CHECK (typeof("SRu Carcass ADG") NOT IN ('text', 'blob')),
    "SRu pDMI" DOUBLE CHECK (typeof("SRu pDMI") NOT IN ('text', 'blob')),
    "SRu Body feed efficiency" DOUBLE CHECK (typeof("SRu Body feed efficiency") NOT IN ('text', 'blob')),
    "SRu Carcass feed efficiency" DOUBLE CHECK (typeof("SRu Carcass feed efficiency") NOT IN ('text', 'blob')),
    "SRu StartBW" DOUBLE CHECK (typeof("SRu StartBW") NOT IN ('text', 'blob')),
    "SRu EndBW" DOUBLE CHECK (typeof("SRu EndBW") NOT IN ('text', 'blob')),
    B DOUBLE CHECK (typeof(B) NOT IN ('text', 'blob')),
    pFeedEff DOUBLE CHECK (typeof(pFeedEff) NOT IN ('text', 'blob')),
    pKR DOUBLE CHECK (typeof(pKR) NOT IN ('text', 'blob')),
    "SRu KR" DOUBLE CHECK (typeof("SRu KR") NOT IN ('text', 'blob')),
    k DOUBLE CHECK (typeof(k) NOT IN ('text', 'blob')),
    pFeedCost DOUBLE CHECK (typeof(pFeedCost) NOT IN ('text', 'blob')),
    DOF INTEGER CHECK (typeof(DOF) IN ('integer', 'null')),
    PurchaseCost DOUBLE CHECK (typeof(PurchaseCost) NOT IN ('text', 'blob')),
    VetMedProcCost DOUBLE CHECK (typeof(VetMedProcCost) NOT IN ('text', 'blob')),
    OtherCost DOUBLE CHECK (typeof(OtherCost) NOT IN ('text', 'blob')),
    FreightSaleCost DOUBLE CHECK (typeof(FreightSaleCost) NOT IN ('text', 'blob')),
    YardageCost DOUBLE CHECK (typeof(YardageCost) NOT IN ('text', 'blob')),
    IntAnimal DOUBLE CHECK (typeof(IntAnimal) NOT IN ('text', 'blob')),
    IntFeed DOUBLE CHECK (typeof(IntFeed) NOT IN ('text', 'blob')),
    TotalCost DOUBLE CHECK (typeof(TotalCost) NOT IN ('text', 'blob')),
    CarcassDisc DOUBLE CHECK (typeof(CarcassDisc) NOT IN ('text', 'blob')),
    YGDisc DOUBLE CHECK (typeof(YGDisc) NOT IN ('text', 'blob')),
    grosssale DOUBLE CHECK (typeof(grosssale) NOT IN ('text', 'blob')),
    NetReturn DOUBLE CHECK (typeof(NetReturn) NOT IN ('text', 'blob')),
    FeedCostperGain DOUBLE CHECK (typeof(FeedCostperGain) NOT IN ('text', 'blob')),
    TotalCostperGain DOUBLE CHECK (typeof(TotalCostperGain) NOT IN ('text', 'blob')),
    BrkEven INTEGER CHECK (typeof(BrkEven) IN ('integer', 'null')),
    SaleBrkEven DOUBLE CHECK (typeof(SaleBrkEven) NOT IN ('text', 'blob')),
    PurchaseBrkEven DOUBLE CHECK (typeof(PurchaseBrkEven) NOT IN ('text', 'blob')),
    pPercentDMI DOUBLE CHECK (typeof(pPercentDMI) NOT IN ('text', 'blob')),
    cTotalDMI DOUBLE CHECK (typeof(cTotalDMI) NOT IN ('text', 'blob')),
    pPercentFeedCost DOUBLE CHECK (typeof(pPercentFeedCost) NOT IN ('text', 'blob')),
    cFeedCost DOUBLE CHECK (typeof(cFeedCost) NOT IN ('text', 'blob')),
    -- The run's own economics, kept apart so that the results step always starts from them; only the
    -- run writes these.
    RunIntFeed DOUBLE CHECK (typeof(RunIntFeed) NOT IN ('text', 'blob')),
    RunTotalCost DOUBLE CHECK (typeof(RunTotalCost) NOT IN ('text', 'blob')),
    RunNetReturn DOUBLE CHECK (typeof(RunNetReturn) NOT IN ('text', 'blob')),
    RunBrkEven INTEGER CHECK (typeof(RunBrkEven) IN ('integer', 'null'))
);

-- Marbling degrees: score range on the 100 to 999 scale (Slight 00 = 300) and the mean intramuscular
-- fat of the degree, % ether extract of the longissimus (rows in marbling.sql).
CREATE TABLE Marbling (
    MrbRecord INTEGER PRIMARY KEY AUTOINCREMENT,
    Degree TEXT,
    Abbreviation TEXT,
    ScoreLow INTEGER CHECK (typeof(ScoreLow) IN ('integer', 'null')),
    ScoreHigh INTEGER CHECK (typeof(ScoreHigh) IN ('integer', 'null')),
    IMF DOUBLE CHECK (typeof(IMF) NOT IN ('text', 'blob')),
    QualityGrade TEXT
);

CREATE INDEX AnimalByPen ON Animal (PenID, AnimalRecord);
-- Animals name their pen by PenID: the run's queries go from an animal to its pen's diets through it.
CREATE INDEX PenByPenID ON Pen (PenID);
CREATE INDEX PeriodByAnimal ON Period (AnimalRecord, PerDate);
CREATE INDEX DietByPen ON Diet (PenRecord, iDate);
CREATE INDEX FeedByDiet ON Feed (DietRecord);
CREATE INDEX ProjectionByAnimal ON Projection (AnimalRecord);

-- The stored queries: every one by name (any letter case finds it), its kind, its parameters
-- ("Name TYPE" separated by commas), the order of its rows, and its SQL. Parameterless selects are views
-- of the same name; their SqlText is empty.
CREATE TABLE StoredQuery (
    Position INTEGER PRIMARY KEY,
    Name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    Kind TEXT NOT NULL CHECK (Kind IN ('select', 'action', 'result')),
    Parameters TEXT NOT NULL DEFAULT '',
    RowOrder TEXT NOT NULL DEFAULT '',
    SqlText TEXT
);

-- The description of every field of the six input tables.
CREATE TABLE FieldDescription (
    TableName TEXT NOT NULL,
    FieldName TEXT NOT NULL,
    Description TEXT NOT NULL,
    PRIMARY KEY (TableName, FieldName)
);

-- SchemaVersion; the template alone holds the row Template, which no working database may carry.
CREATE TABLE DatabaseInfo (
    Name TEXT PRIMARY KEY,
    Value TEXT
);

INSERT INTO DatabaseInfo (Name, Value) VALUES ('SchemaVersion', '1');
INSERT INTO DatabaseInfo (Name, Value) VALUES ('Template', 'Default.MDB: copy it with New; never work in it');

INSERT INTO FieldDescription (TableName, FieldName, Description) VALUES
    ('Pen', 'PenRecord', 'Record number, given by the database'),
    ('Pen', 'PenID', 'Pen number; animals name their pen by it'),
    ('Pen', 'PenName', 'Name of the pen'),
    ('Pen', 'Location', 'Where the pen is'),
    ('Pen', 'Capacity', 'Head the pen holds'),
    ('Pen', 'TotalFeedFed', 'Computed: dry matter fed to the pen (sum of its diets), kg or lb'),
    ('Pen', 'TotalFeedFedCost', 'Computed: cost of the feed fed to the pen, $'),

    ('Owner', 'OwnerRecord', 'Record number, given by the database; animals name their owner by it'),
    ('Owner', 'OwnerName', 'Name of the owner'),
    ('Owner', 'Address', 'Address'),
    ('Owner', 'Phone', 'Telephone'),
    ('Owner', 'Email', 'E-mail address'),

    ('Diet', 'DietRecord', 'Record number, given by the database'),
    ('Diet', 'PenRecord', 'Record number of the pen fed the diet'),
    ('Diet', 'iDate', 'First day the diet is fed (yyyy-mm-dd)'),
    ('Diet', 'Days', 'Days the diet is fed'),
    ('Diet', 'Animals', 'Head fed the diet'),
    ('Diet', 'Metric', 'Yes: units of the diet and its feeds are kg; No: lb'),
    ('Diet', 'Me', 'Metabolizable energy, Mcal/kg or Mcal/lb of dry matter'),
    ('Diet', 'NEm', 'Net energy for maintenance, Mcal/kg or Mcal/lb of dry matter'),
    ('Diet', 'NEg', 'Net energy for gain, Mcal/kg or Mcal/lb of dry matter'),
    ('Diet', 'BCS', 'Body condition score (1 to 9)'),
    ('Diet', 'Activity', 'Activity factor'),
    ('Diet', 'HideCode', 'Hide code (1 thin, 2 average, 3 thick)'),
    ('Diet', 'Ionophore', 'Yes: the diet holds an ionophore'),
    ('Diet', 'RDMI', 'Relative dry matter intake, %'),
    ('Diet', 'DietCost', 'Diet cost, $/kg or $/lb of dry matter; computed from the feeds when asked or when empty'),
    ('Diet', 'cDietCost', 'Computed: diet cost from the feeds, $/kg or $/lb of dry matter'),
    ('Diet', 'DMFed', 'Computed: dry matter fed (sum of the feeds), kg or lb'),
    ('Diet', 'FeedFedCost', 'Computed: cost of the feed fed, $'),

    ('Feed', 'FeedRecord', 'Record number, given by the database'),
    ('Feed', 'DietRecord', 'Record number of the diet the feed belongs to'),
    ('Feed', 'FeedName', 'Name of the feed'),
    ('Feed', 'DMPct', 'Dry matter of the feed, % as fed'),
    ('Feed', 'Price', 'Price, $/kg or $/lb as fed'),
    ('Feed', 'AsFed', 'Amount of the feed in the diet fed to the pen, kg or lb as fed'),
    ('Feed', 'DietPct', 'Computed: share of the diet dry matter, %'),
    ('Feed', 'DMCost', 'Computed: cost of the feed dry matter, $/kg or $/lb'),
    ('Feed', 'DMFed', 'Computed: dry matter fed, kg or lb'),
    ('Feed', 'FeedFedCost', 'Computed: cost of the amount fed, $'),

    ('Animal', 'AnimalRecord', 'Record number, given by the database'),
    ('Animal', 'AnimalID', 'Identification of the animal'),
    ('Animal', 'PenID', 'Pen number of the animal'),
    ('Animal', 'OwnerRecord', 'Record number of the owner'),
    ('Animal', 'Sex', 'Sex: B bull, S steer, H heifer, C cow'),
    ('Animal', 'Metric', 'Yes: weights in kg, lengths in cm, prices in $/kg; No: lb, in, $/lb'),
    ('Animal', 'iDate', 'First day on feed (yyyy-mm-dd)'),
    ('Animal', 'iBW', 'Initial body weight, kg or lb'),
    ('Animal', 'IsiBWShrunk', 'Yes: the initial weight is shrunk'),
    ('Animal', 'iEBFo', 'Observed initial empty body fat, %'),
    ('Animal', 'Age', 'Age on the first day, months'),
    ('Animal', 'Beef', 'Yes: beef animal; No: dairy'),
    ('Animal', 'Implants', 'Yes: implanted'),
    ('Animal', 'Holstein', 'Yes: Holstein'),
    ('Animal', 'Purchase', 'Purchase price, $/kg or $/lb of body weight'),
    ('Animal', 'SalePrice', 'Sale price, $/kg or $/lb of carcass'),
    ('Animal', 'VetMed', 'Veterinary and medicine cost, $/head'),
    ('Animal', 'Other', 'Other cost, $/head'),
    ('Animal', 'FreightSale', 'Freight to sale, $/head'),
    ('Animal', 'Flag1', 'Yes: show the daily economics of the animal during the run'),
    ('Animal', 'oDOF', 'Observed days on feed'),
    ('Animal', 'RDMI', 'Relative dry matter intake of the animal, %'),
    ('Animal', 'HipHeight', 'Hip height, cm or in'),
    ('Animal', 'LMA', 'Ribeye (longissimus muscle) area at the 12th rib, cm2 or in2'),
    ('Animal', 'BackFat', 'Fat thickness at the 12th rib, cm or in'),
    ('Animal', 'Marbling', 'Marbling score, 100 to 999 (Slight 00 = 300, Small 00 = 400)'),
    ('Animal', 'IMF', 'Intramuscular fat, %'),
    ('Animal', 'FinalBW', 'Final body weight at 28% empty body fat given by the user, kg or lb'),
    ('Animal', 'cAFSBW', 'Computed: adjusted final shrunk body weight, kg or lb'),
    ('Animal', 'HCW', 'Hot carcass weight, kg or lb'),
    ('Animal', 'EBF', 'Empty body fat at slaughter, % (computed by the AFSBW methods, or typed)'),
    ('Animal', 'CF', 'Computed: carcass fat, %'),
    ('Animal', 'rFAT', 'Fat of the 9-10-11th rib section, %'),
    ('Animal', 'YG', 'Yield grade'),
    ('Animal', 'cMarbling', 'Computed: marbling score, 100 to 999'),
    ('Animal', 'cIMF', 'Computed: intramuscular fat, %'),
    ('Animal', 'cFrameScore', 'Computed: frame score from hip height and age'),
    ('Animal', 'pADG', 'Predicted average daily gain, kg/d or lb/d'),
    ('Animal', 'cMarblingDegree', 'Computed: marbling degree'),
    ('Animal', 'IsFinalBWShrunk', 'Yes: the final body weight given by the user is shrunk'),
    ('Animal', 'ScanBW', 'Body weight when scanned by ultrasound (full), kg or lb'),

    ('Period', 'PeriodRecord', 'Record number, given by the database'),
    ('Period', 'AnimalRecord', 'Record number of the animal weighed'),
    ('Period', 'PerDate', 'Date of the weighing (yyyy-mm-dd)'),
    ('Period', 'PerBW', 'Observed body weight, kg or lb'),
    ('Period', 'IspBWShrunk', 'Yes: the observed weight is shrunk'),
    ('Period', 'Metric', 'Yes: units of the record are kg; No: lb'),
    ('Period', 'oADG', 'Observed average daily gain, kg/d or lb/d'),
    ('Period', 'oDMI', 'Observed dry matter intake, kg/d or lb/d'),
    ('Period', 'iEBF', 'Computed: empty body fat on the first day, %'),
    ('Period', 'fEBF', 'Computed: empty body fat on the weighing day, %'),
    ('Period', 'PredYG', 'Computed: yield grade on the weighing day'),
    ('Period', 'pDMI', 'Computed: mean dry matter intake, kg/d or lb/d'),
    ('Period', 'pFFM', 'Computed: mean intake for maintenance, kg/d or lb/d'),
    ('Period', 'pTotalDMI', 'Computed: total dry matter intake, kg or lb'),
    ('Period', 'pADG', 'Computed: average daily gain, kg/d or lb/d'),
    ('Period', 'StartBW', 'Computed: shrunk body weight on the first day, kg or lb'),
    ('Period', 'EndBW', 'Computed: shrunk body weight on the weighing day, kg or lb'),
    ('Period', 'SRu Body ADG', 'Computed: body gain between the two maturity degrees, kg/d or lb/d'),
    ('Period', 'SRu Carcass ADG', 'Computed: carcass gain between the two maturity degrees, kg/d or lb/d'),
    ('Period', 'SRu pDMI', 'Computed: intake between the two maturity degrees, kg/d or lb/d'),
    ('Period', 'SRu Body feed efficiency', 'Computed: body feed efficiency between the two maturity degrees'),
    ('Period', 'SRu Carcass feed efficiency', 'Computed: carcass feed efficiency between the two maturity degrees'),
    ('Period', 'SRu StartBW', 'Computed: shrunk body weight at the first maturity degree, kg or lb'),
    ('Period', 'SRu EndBW', 'Computed: shrunk body weight at the last maturity degree, kg or lb'),
    ('Period', 'B', 'Computed: feed for gain per unit of gain between the two maturity degrees'),
    ('Period', 'pFeedEff', 'Computed: feed efficiency'),
    ('Period', 'pKR', 'Computed: Kleiber ratio'),
    ('Period', 'SRu KR', 'Computed: Kleiber ratio between the two maturity degrees'),
    ('Period', 'k', 'Computed: rate constant of the growth curve'),
    ('Period', 'pFeedCost', 'Computed: predicted feed cost, $/head'),
    ('Period', 'DOF', 'Computed: days on feed'),
    ('Period', 'PurchaseCost', 'Computed: purchase cost, $/head'),
    ('Period', 'VetMedProcCost', 'Computed: veterinary, medicine and processing cost, $/head'),
    ('Period', 'OtherCost', 'Computed: other cost, $/head'),
    ('Period', 'FreightSaleCost', 'Computed: freight to sale, $/head'),
    ('Period', 'YardageCost', 'Computed: yardage, $/head'),
    ('Period', 'IntAnimal', 'Computed: interest on the animal, $/head'),
    ('Period', 'IntFeed', 'Computed: interest on feed, $/head'),
    ('Period', 'TotalCost', 'Computed: total cost, $/head'),
    ('Period', 'CarcassDisc', 'Computed: carcass weight discount, $/head'),
    ('Period', 'YGDisc', 'Computed: yield grade discount, $/head'),
    ('Period', 'grosssale', 'Computed: gross sale, $/head'),
    ('Period', 'NetReturn', 'Computed: net return, $/head'),
    ('Period', 'FeedCostperGain', 'Computed: feed cost per kg or lb of gain, $'),
    ('Period', 'TotalCostperGain', 'Computed: total cost less purchase per kg or lb of gain, $'),
    ('Period', 'BrkEven', 'Computed: day the net return changed sign (0 none; 99999 after the feed allocation)'),
    ('Period', 'SaleBrkEven', 'Computed: breakeven sale price, $/100 kg or $/100 lb'),
    ('Period', 'PurchaseBrkEven', 'Computed: breakeven purchase price, $/100 kg or $/100 lb'),
    ('Period', 'pPercentDMI', 'Computed: share of the pen''s predicted intake (1 = the whole pen)'),
    ('Period', 'cTotalDMI', 'Computed: dry matter fed allocated to the record, kg or lb'),
    ('Period', 'pPercentFeedCost', 'Computed: share of the pen''s predicted feed cost (1 = the whole pen)'),
    ('Period', 'cFeedCost', 'Computed: cost of the feed fed allocated to the record, $'),
    ('Period', 'RunIntFeed', 'Computed: interest on feed as the run left it, before the feed allocation, $/head'),
    ('Period', 'RunTotalCost', 'Computed: total cost as the run left it, before the feed allocation, $/head'),
    ('Period', 'RunNetReturn', 'Computed: net return as the run left it, before the feed allocation, $/head'),
    ('Period', 'RunBrkEven', 'Computed: breakeven day as the run left it, before the feed allocation');
