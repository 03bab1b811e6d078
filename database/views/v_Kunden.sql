CREATE OR REPLACE VIEW v_Kunden AS
SELECT lfdnr, Name, Anrede, Vorname, Str, PLZ, Ort, Land, Tele, Mail, aktiv, KundeNr
FROM Kunden;
