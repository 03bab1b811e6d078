CREATE OR REPLACE VIEW v_Benutzer AS
SELECT LFDNR, Name, Vorname, aktiv
FROM Benutzer;
