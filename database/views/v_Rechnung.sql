CREATE OR REPLACE VIEW v_Rechnung AS
SELECT r.lfdnr, r.R_Art,
       extract(year FROM r.R_Datum)::integer AS Jahr,
       r.Nummer, r.Bauvorhaben, r.Status, r.Summe, r.Rabatt_Satz, r.Rabatt_Wert, r.Netto,
       r.MwSt_Satz, r.MwSt_Wert AS MWST_Wert, r.Brutto, r.R_Datum,
       r.Name AS Kundenname, r.Kunde,
       q.Nummer AS Auftrag,
       r.created_at,
       coalesce(r.R_Bezahlt, 0::smallint) AS R_Bezahlt,
       coalesce(r.R_Fibu, 0::smallint) AS R_Fibu,
       q.Nummer AS AT_Nummer
FROM Auftrag r
LEFT JOIN Auftrag q ON q.lfdnr = r.AUFLFDNR
WHERE r.Art = 'R';
