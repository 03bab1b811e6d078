CREATE TABLE aa_TestTable (
    aInt integer,
    aText varchar(200),
    aDatetime timestamp(3)
);
