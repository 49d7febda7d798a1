-- Marbling degrees of the beef carcass grading standards: scores 100 to 999, each degree 100 points
-- (Slight 00 = 300). IMF: mean ether-extractable fat of the longissimus at each degree, % of the fresh
-- muscle, as published for USDA marbling scores (Savell, Cross and Smith, 1986); taken as the fat at the
-- middle of the degree (score low + 50) when scores and fat are interpolated.
INSERT INTO Marbling (Degree, Abbreviation, ScoreLow, ScoreHigh, IMF, QualityGrade) VALUES
    ('Practically devoid', 'PD', 100, 199, 1.77, 'Standard'),
    ('Traces', 'TR', 200, 299, 2.48, 'Standard'),
    ('Slight', 'SL', 300, 399, 3.43, 'Select'),
    ('Small', 'SM', 400, 499, 4.34, 'Choice'),
    ('Modest', 'MT', 500, 599, 5.26, 'Choice'),
    ('Moderate', 'MD', 600, 699, 6.72, 'Choice'),
    ('Slightly abundant', 'SLAB', 700, 799, 7.31, 'Prime'),
    ('Moderately abundant', 'MDAB', 800, 899, 8.60, 'Prime'),
    ('Abundant', 'AB', 900, 999, 10.42, 'Prime');
