-- R_Netto counts every created invoice of the document, corrections (negative) and
-- corrected invoices included, so a cancelled invoice nets out to nothing.
CREATE OR REPLACE VIEW v_Auftrag AS
SELECT a.lfdnr, a.Art,
       extract(year FROM a.created_at)::integer AS Jahr,
       a.Nummer, a.Bauvorhaben, a.Status, a.Summe, a.Rabatt_Satz, a.Rabatt_Wert, a.Netto,
       a.MwSt_Satz, a.MwSt_Wert AS MWST_Wert, a.Brutto, a.AG_Erstellt, a.AB_Erstellt,
       a.created_at, a.Name AS Kundenname, a.Kunde,
       r.R_Netto,
       coalesce(a.Netto, 0) - coalesce(r.R_Netto, 0) AS O_Netto
FROM Auftrag a
LEFT JOIN (SELECT i.AUFLFDNR, sum(i.Netto) AS R_Netto
           FROM Auftrag i
           WHERE i.Status > 1
           GROUP BY i.AUFLFDNR) r ON r.AUFLFDNR = a.lfdnr
WHERE a.Art IN ('Q', 'A');
