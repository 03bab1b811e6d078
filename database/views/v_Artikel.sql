CREATE OR REPLACE VIEW v_Artikel AS
SELECT lfdnr, Bezeichnung, ArtNr, Einheit, PreisVK, aktiv
FROM Artikel;
