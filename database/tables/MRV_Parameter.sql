CREATE TABLE MRV_Parameter (
    Firma varchar(100) NOT NULL,
    MRV_Version varchar(20),
    Str varchar(50),
    PLZ char(8),
    Ort varchar(50),
    IBAN char(27),
    BIC char(11),
    Bank varchar(25),
    StNr varchar(13),
    UstID char(11),
    HRB varchar(10),
    Gericht varchar(100),
    Rechtsform varchar(25),
    Inhaber varchar(255),
    Tele varchar(25),
    Mail varchar(50),
    WWW varchar(50),
    Absender varchar(75),
    MwstSatz numeric(5,1),
    Vortext_AG text,
    Nachtext_AG text,
    Vortext_AB text,
    Nachtext_AB text,
    Vortext_RE text,
    Nachtext_RE text,
    Logo bytea,
    Struktur_JSON text,
    updated_by varchar(4),
    updated_at timestamp(3),
    CONSTRAINT PK_MRV_Parameter PRIMARY KEY (Firma)
);

-- The procedures join this table on a condition that is always true: a second row
-- would double every document they create and every text they print.
CREATE UNIQUE INDEX IX_MRV_Parameter_Einzeilig ON MRV_Parameter ((true));
