-- Composes every printed text of a quote, order confirmation or invoice. Each task
-- answers with one result set, handed back as an open cursor in "ergebnis" (the
-- caller fetches it inside its transaction); any other task leaves it null.
CREATE OR REPLACE FUNCTION sp_druck_at(
    task varchar(50) DEFAULT '',
    codeid integer DEFAULT 0,
    lfdnr integer DEFAULT 0,
    entwurf smallint DEFAULT 0,
    INOUT returnint integer DEFAULT 0,
    OUT ergebnis refcursor)
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    p_lfdnr constant integer := sp_druck_at.lfdnr;
    p_entwurf constant boolean := coalesce(sp_druck_at.entwurf, 0) <> 0;
    nl constant text := E'\r\n';
BEGIN
    CASE lower(sp_druck_at.task)
    WHEN 'druck_kopf' THEN
        OPEN ergebnis FOR
        SELECT
            a.lfdnr AS lfdnr,
            d.nummer AS Nummer,
            p.Absender AS Absender,
            -- A missing street, postcode or town leaves its line empty instead of
            -- blanking the whole address.
            CASE WHEN btrim(coalesce(a.Vorname, '')) <> '' THEN btrim(a.Vorname) || ' ' ELSE '' END
                || btrim(coalesce(a.Name, ''))
                || nl || btrim(coalesce(a.Str, ''))
                || nl || btrim(coalesce(a.PLZ, '')) || ' ' || btrim(coalesce(a.Ort, ''))
                || CASE WHEN d.land <> '' AND d.land <> 'DE'
                        THEN nl || btrim(coalesce(l.Name, '')) ELSE '' END
                AS Adresse,
            CASE
                WHEN a.Art = 'R' AND btrim(coalesce(a.BelegName, '')) <> '' THEN a.BelegName
                WHEN p_entwurf AND a.Art = 'Q' THEN 'AG-Entwurf'
                WHEN p_entwurf AND a.Art = 'A' THEN 'AB-Entwurf'
                WHEN p_entwurf AND a.Art = 'R' AND a.R_Art = 'K' THEN 'REK-Entwurf'
                WHEN p_entwurf AND a.Art = 'R' THEN 'RE-Entwurf'
                WHEN a.Art = 'Q' THEN 'Angebot'
                WHEN a.Art = 'A' THEN 'Auftragsbestätigung'
                WHEN a.Art = 'R' AND a.R_Art IN ('R', 'S') THEN 'Rechnung'
                WHEN a.Art = 'R' AND a.R_Art = 'K' THEN 'Rechnungskorrektur'
                WHEN a.Art = 'R' THEN ''
            END AS ObjektArt,
            CASE a.Art WHEN 'Q' THEN 'Angebot_' WHEN 'A' THEN 'AB_' WHEN 'R' THEN 'Rechnung_' END
                || d.nummer AS FileName,
            'Nummer:' || nl || 'Datum:'
                || CASE WHEN a.Art = 'R' THEN nl || 'Leistungsdatum:' ELSE '' END
                || CASE WHEN d.kundenr <> '' THEN nl || 'Kunden-Nr.:' ELSE '' END
                AS InfoBlock_Text,
            CASE a.Art WHEN 'Q' THEN 'AG-' WHEN 'A' THEN 'AB-' ELSE '' END || d.nummer
                || nl || my_datetostr(CASE WHEN a.Art = 'R' THEN d.rdatum ELSE current_date END)
                || CASE WHEN a.Art = 'R'
                        THEN nl || my_datetostr(coalesce(a.R_Leistungsdatum, current_date)) ELSE '' END
                || CASE WHEN d.kundenr <> '' THEN nl || d.kundenr ELSE '' END
                AS InfoBlock_Wert,
            a.Bauvorhaben AS Bauvorhaben,
            CASE
                WHEN a.Art = 'Q' THEN p.Vortext_AG
                WHEN a.Art = 'A' THEN p.Vortext_AB
                WHEN a.Art = 'R' AND a.R_Art IN ('R', 'S') THEN p.Vortext_RE
            END AS Vortext,
            'Summe'
                || CASE WHEN coalesce(a.Rabatt_Wert, 0) > 0
                        THEN nl || 'Rabatt ' || my_curtostr(abs(a.Rabatt_Satz)) || ' %'
                        WHEN a.Rabatt_Wert < 0
                        THEN nl || 'Zuschlag ' || my_curtostr(abs(a.Rabatt_Satz)) || ' %'
                        ELSE '' END
                || CASE WHEN d.abschlag <> 0 THEN nl || 'abzgl. Abschlagszahlungen' ELSE '' END
                || CASE WHEN coalesce(a.Rabatt_Satz, 0) <> 0 OR d.abschlag <> 0
                        THEN nl || 'Netto' ELSE '' END
                || CASE WHEN coalesce(a.MwSt_Satz, 0) <> 0
                        THEN nl || 'zzgl. MwSt. ' || my_curtostr(a.MwSt_Satz) || ' %' ELSE '' END
                AS BlockSummeText_0,
            my_curtostr(a.Summe) || ' €'
                || CASE WHEN coalesce(a.Rabatt_Wert, 0) <> 0
                        THEN nl || my_curtostr(a.Rabatt_Wert * -1) || ' €' ELSE '' END
                || CASE WHEN d.abschlag <> 0
                        THEN nl || my_curtostr(d.abschlag * -1) || ' €' ELSE '' END
                || CASE WHEN coalesce(a.Rabatt_Satz, 0) <> 0 OR d.abschlag <> 0
                        THEN nl || my_curtostr(a.Netto) || ' €' ELSE '' END
                || CASE WHEN coalesce(a.MwSt_Satz, 0) <> 0
                        THEN nl || my_curtostr(a.MwSt_Wert) || ' €' ELSE '' END
                AS BlockSummeWert_0,
            'Gesamtbetrag'::text AS BlockSummeText_1,
            my_curtostr(a.Brutto) || ' €' AS BlockSummeWert_1,
            CASE WHEN a.Art IN ('Q', 'A') AND zb.lfdnr > 0
                 THEN 'Zahlungsbedingung: ' || coalesce(zb.Anzeigename, '') ELSE '' END
                || CASE WHEN d.zahlung THEN
                        'Bitte überweisen Sie den Rechnungsbetrag unter Angabe der ReNr. ' || d.nummer
                        || ' auf das unten genannte Konto.'
                        || nl || nl || 'Zahlungsziel'
                        || nl || 'Gesamtbetrag in Höhe von ' || my_curtostr(a.Brutto) || ' € bis zum '
                        || my_datetostr(d.rdatum + coalesce(zb.TageNetto, 0))
                        || CASE WHEN zb.Skonto > 0 THEN
                                nl || 'Gesamtbetrag, abzgl. ' || my_curtostr(zb.Skonto)
                                || ' % Skonto, in Höhe von '
                                || my_curtostr(a.Brutto - round(a.Brutto / 100 * zb.Skonto, 2))
                                || ' € bis zum ' || my_datetostr(d.rdatum + zb.TageSkonto)
                           ELSE '' END
                   ELSE '' END
                || CASE WHEN NOT (a.Art = 'R' AND a.R_Art = 'K') AND btrim(coalesce(a.Nachtext, '')) <> ''
                        THEN nl || nl || btrim(a.Nachtext) ELSE '' END
                || CASE WHEN a.Art = 'R' AND a.MwSt = 2
                        THEN nl || nl || 'Steuerschuldnerschaft des Leistungsempfängers/Reverse Charge'
                             || nl || 'VAT-ID: ' || coalesce(a.UstNr, '') ELSE '' END
                || CASE WHEN btrim(coalesce(d.firmentext, '')) <> ''
                        THEN nl || nl || btrim(d.firmentext) ELSE '' END
                AS Nachtext,
            btrim(coalesce(p.Firma, ''))
                || nl || btrim(coalesce(p.Str, ''))
                || nl || btrim(coalesce(p.PLZ, '')) || ' ' || btrim(coalesce(p.Ort, ''))
                || nl || 'Tele: ' || btrim(coalesce(p.Tele, ''))
                || nl || 'Mail: ' || btrim(coalesce(p.Mail, ''))
                AS Footer_Links,
            'Bankverbindung'
                || nl || 'Bank: ' || btrim(coalesce(p.Bank, ''))
                || nl || 'IBAN: ' || btrim(coalesce(p.IBAN, ''))
                || nl || 'BIC: ' || btrim(coalesce(p.BIC, ''))
                AS Foter_Mitte,
            'Geschäftsführung: ' || btrim(coalesce(p.Inhaber, ''))
                || nl || 'Gericht: ' || btrim(coalesce(p.Gericht, ''))
                || nl || 'HRB: ' || btrim(coalesce(p.HRB, ''))
                || nl || 'Ust.ID: ' || btrim(coalesce(p.UstID, ''))
                AS Footer_Rechts,
            p.Logo AS Logo
        FROM Auftrag a
        LEFT JOIN MRV_Parameter p ON true
        LEFT JOIN Land l ON upper(btrim(l.Iso)) = upper(btrim(a.Land))
        LEFT JOIN Zahlungsbedingung zb ON zb.lfdnr = a.ZahlBed
        LEFT JOIN Kunden k ON k.lfdnr = a.Kunde
        CROSS JOIN LATERAL (
            SELECT coalesce(a.Nummer::text, '0') AS nummer,
                   upper(btrim(coalesce(a.Land, ''))) AS land,
                   btrim(coalesce(k.KundeNr, '')) AS kundenr,
                   coalesce(a.R_Datum, current_date) AS rdatum,
                   a.Art = 'R' AND a.R_Art IN ('R', 'S') AS zahlung,
                   -- What earlier special invoices took off the net. A correction
                   -- copies the invoice's totals but not its deduction, so there it
                   -- is what the stored net lacks.
                   CASE WHEN coalesce(a.Abschlag, 0) <> 0 THEN a.Abschlag
                        WHEN a.Art = 'R' AND a.R_Art = 'K'
                        THEN coalesce(a.Summe, 0) - coalesce(a.Rabatt_Wert, 0) - coalesce(a.Netto, 0)
                        ELSE 0
                   END AS abschlag,
                   CASE WHEN a.Art = 'Q' THEN p.Nachtext_AG
                        WHEN a.Art = 'A' THEN p.Nachtext_AB
                        WHEN a.Art = 'R' AND a.R_Art IN ('R', 'S') THEN p.Nachtext_RE
                   END AS firmentext
        ) d
        WHERE a.lfdnr = p_lfdnr;

    WHEN 'druck_daten' THEN
        OPEN ergebnis FOR
        SELECT
            ap.lfdnr AS lfdnr,
            ap.PosNr::text AS PosNr,
            my_curtostr(ap.Menge) AS Menge,
            ap.Einheit AS Einheit,
            ap.Bezeichnung AS Bezeichnung,
            my_curtostr(ap.Preis) || ' €' AS EPreis,
            my_curtostr(ap.gPreis) || ' €' AS GPreis
        FROM Auftrag a
        LEFT JOIN Auftrag_Posi ap ON ap.AUFLFDNR = a.lfdnr
        WHERE a.lfdnr = p_lfdnr
        ORDER BY ap.PosNr NULLS FIRST, ap.lfdnr;

    ELSE
        NULL;
    END CASE;
END;
$$;
