CREATE TABLE NrKreis (
    Jahr smallint NOT NULL,
    Angebot integer DEFAULT 0,
    Auftrag integer DEFAULT 0,
    Rechnung integer DEFAULT 0
);
