-- The invoice life cycle: checks, drafts, corrections, finalising, reset, paid flag.
--
-- The tasks that act on the answer of "Rechnung_kann" run its checks again while they
-- hold the row locks of the source document and of the invoice, and raise the refusal
-- as an error: a check and the change it guards cannot be overtaken by another
-- connection. Invoice numbers are drawn under the same advisory
-- lock scheme as the order numbers of sp_auftrag (key: the first number of the range),
-- at once or as the transaction commits (rechnung_nummer.sql).
--
-- A number once given never names a second invoice: the next number is one above the
-- highest of the year, and no invoice that carries a number can be deleted (a reset
-- keeps it), so the highest never falls back.
--
-- An invoice has at most one correction. Finalising a correction locks the invoice it
-- corrects and checks that this is still the created invoice whose amounts it negates.
CREATE OR REPLACE FUNCTION sp_rechnung(
    task varchar(50) DEFAULT '',
    codeid integer DEFAULT 0,
    kunde integer DEFAULT 0,
    auflfdnr integer DEFAULT 0,
    relfdnr integer DEFAULT 0,
    art varchar(1) DEFAULT '',
    rart varchar(1) DEFAULT '',
    INOUT returnstr varchar(3999) DEFAULT '',
    INOUT returnint integer DEFAULT 0)
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    p_codeid constant integer := sp_rechnung.codeid;
    p_quelle integer := coalesce(sp_rechnung.auflfdnr, 0);
    p_rechnung integer := coalesce(sp_rechnung.relfdnr, 0);
    p_art constant text := upper(btrim(coalesce(sp_rechnung.art, '')));
    p_rart text := upper(btrim(coalesce(sp_rechnung.rart, '')));
    v_kunde integer := coalesce(sp_rechnung.kunde, 0);
    v_quellart text;
    v_beleg Auftrag%ROWTYPE;
    v_neu integer;
    v_jahr integer;
    v_basis integer;
    v_pruefart text;
    v_antwort text;
    v_korrigiert Auftrag%ROWTYPE;
    v_bezahlt integer;
BEGIN
    v_pruefart := CASE lower(sp_rechnung.task)
                  WHEN 'new_rechnung' THEN 'R'
                  WHEN 'rechnung_korrektur' THEN 'K'
                  WHEN 'rechnung_reset' THEN 'Z' END;
    IF v_pruefart IS NOT NULL THEN
        IF v_pruefart = 'R' THEN
            IF p_rart = '' THEN
                p_rart := 'R';
            END IF;
            p_rechnung := 0;
        ELSE
            SELECT coalesce(a.AUFLFDNR, 0) INTO p_quelle FROM Auftrag a WHERE a.lfdnr = p_rechnung;
            p_quelle := coalesce(p_quelle, 0);
        END IF;
        -- Lowest key first (a source is older than its invoices), so no two guards deadlock.
        PERFORM FROM Auftrag a WHERE a.lfdnr IN (p_quelle, p_rechnung) ORDER BY a.lfdnr FOR UPDATE;
        SELECT s.returnstr INTO v_antwort
        FROM sp_rechnung(task => 'Rechnung_kann', auflfdnr => p_quelle, relfdnr => p_rechnung,
                         art => v_pruefart, rart => p_rart) s;
        IF v_antwort <> 'ok' THEN
            RAISE EXCEPTION '%', v_antwort;
        END IF;
    END IF;

    -- Deleting, finalising and the paid flag act on invoices only: never on a quote or
    -- order. The row lock keeps a reset or a finalisation elsewhere from overtaking.
    IF lower(sp_rechnung.task) IN ('delete_rechnung', 'rechnung_erstellen', 'rechnung_bezahlt',
                                   'rechnung_bezahlt_reset') THEN
        returnstr := 'ok';
        SELECT * INTO v_beleg FROM Auftrag a WHERE a.lfdnr = p_rechnung FOR UPDATE;
        IF NOT FOUND THEN
            RETURN;
        END IF;
        IF v_beleg.Art <> 'R' THEN
            returnstr := 'Der Beleg ist keine Rechnung. '
                || CASE lower(sp_rechnung.task) WHEN 'delete_rechnung' THEN 'Löschen'
                   WHEN 'rechnung_erstellen' THEN 'Erstellen' ELSE 'Bezahlt setzen' END
                || ' hier nicht möglich!';
            RETURN;
        END IF;
    END IF;

    CASE lower(sp_rechnung.task)
    WHEN 'new_rechnung' THEN
        IF p_quelle > 0 THEN
            SELECT a.Kunde INTO v_kunde FROM Auftrag a WHERE a.lfdnr = p_quelle;
        END IF;
        PERFORM FROM Kunden k WHERE k.lfdnr = v_kunde FOR KEY SHARE;

        INSERT INTO Auftrag (Art, Kunde, Status, created_at, updated_at, updated_by, Jahr,
                             MwSt, MwSt_Satz, ZahlBed, Anrede, Name, Vorname, Str, PLZ, Ort,
                             Land, UstNr, Mail, Bauvorhaben, R_Art, R_Datum, R_Leistungsdatum,
                             AUFLFDNR, BelegName)
        SELECT 'R', k.lfdnr, 1, current_date, localtimestamp, p_codeid,
               extract(year FROM current_date)::integer,
               CASE WHEN p_quelle > 0 THEN q.MwSt ELSE k.MWST END,
               CASE WHEN p_quelle > 0 THEN q.MwSt_Satz
                    WHEN k.MWST = 1 THEN p.MwstSatz ELSE 0 END,
               CASE WHEN p_quelle > 0 THEN q.ZahlBed ELSE k.ZahlBed END,
               CASE WHEN p_quelle > 0 THEN q.Anrede ELSE k.Anrede END,
               CASE WHEN p_quelle > 0 THEN q.Name ELSE k.Name END,
               CASE WHEN p_quelle > 0 THEN q.Vorname ELSE k.Vorname END,
               CASE WHEN p_quelle > 0 THEN q.Str ELSE k.Str END,
               CASE WHEN p_quelle > 0 THEN q.PLZ ELSE k.PLZ END,
               CASE WHEN p_quelle > 0 THEN q.Ort ELSE k.Ort END,
               CASE WHEN p_quelle > 0 THEN q.Land ELSE k.Land END,
               CASE WHEN p_quelle > 0 THEN q.UstNr ELSE k.UstNr END,
               CASE WHEN p_quelle > 0 THEN q.Mail ELSE k.Mail END,
               CASE WHEN p_quelle > 0 THEN q.Bauvorhaben ELSE '' END,
               p_rart, current_date, current_date, p_quelle,
               CASE WHEN p_rart = 'S' THEN 'Abschlagsrechnung' ELSE '' END
        FROM Kunden k
        CROSS JOIN MRV_Parameter p
        LEFT JOIN Auftrag q ON q.lfdnr = p_quelle AND q.Art IN ('Q', 'A')
        WHERE k.lfdnr = v_kunde
          AND (p_quelle <= 0 OR q.lfdnr IS NOT NULL)
        RETURNING lfdnr INTO v_neu;
        returnint := v_neu;
        IF v_neu IS NULL THEN
            RETURN;
        END IF;

        IF p_quelle > 0 AND p_rart = 'R' THEN
            INSERT INTO Auftrag_Posi (AUFLFDNR, PosNr, Einheit, Bezeichnung, Preis, ARLFDNR, Menge)
            SELECT v_neu, s.PosNr, s.Einheit, s.Bezeichnung, s.Preis, s.ARLFDNR, s.Menge
            FROM Auftrag_Posi s
            WHERE s.AUFLFDNR = p_quelle
            ORDER BY s.PosNr NULLS FIRST, s.lfdnr;
        END IF;
        IF p_rart = 'S' THEN
            INSERT INTO Auftrag_Posi (AUFLFDNR, PosNr, Einheit, Bezeichnung, Preis, ARLFDNR, Menge)
            VALUES (v_neu, 1, '', 'Abschlag', 0, 0, 1);
        END IF;
        PERFORM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => v_neu, codeid => p_codeid);

    WHEN 'rechnung_korrektur' THEN
        INSERT INTO Auftrag (Art, Kunde, Status, created_at, updated_at, updated_by, Jahr,
                             ZahlBed, Anrede, Name, Vorname, Str, PLZ, Ort, Land, UstNr, Mail,
                             R_Art, R_Basis_LFDNR, AUFLFDNR, R_Datum, R_Leistungsdatum,
                             Summe, Rabatt_Wert, Netto, MwSt_Wert, Brutto,
                             Rabatt_Satz, MwSt, MwSt_Satz)
        SELECT 'R', r.Kunde, 1, current_date, localtimestamp, p_codeid,
               extract(year FROM current_date)::integer,
               r.ZahlBed, r.Anrede, r.Name, r.Vorname, r.Str, r.PLZ, r.Ort, r.Land, r.UstNr, r.Mail,
               'K', r.lfdnr, r.AUFLFDNR, current_date, current_date,
               r.Summe * -1, r.Rabatt_Wert * -1, r.Netto * -1, r.MwSt_Wert * -1, r.Brutto * -1,
               r.Rabatt_Satz, r.MwSt, r.MwSt_Satz
        FROM Auftrag r
        WHERE r.lfdnr = p_rechnung
        RETURNING lfdnr INTO v_neu;
        IF v_neu IS NULL THEN
            RETURN;
        END IF;
        returnint := v_neu;

        INSERT INTO Auftrag_Posi (AUFLFDNR, PosNr, gPreis, Bezeichnung, ARLFDNR)
        SELECT v_neu, 1, r.Summe * -1,
               'Rechnungskorrektur zur Rechnung ' || r.Nummer::text || ' vom ' || my_datetostr(r.R_Datum),
               0
        FROM Auftrag r
        WHERE r.lfdnr = p_rechnung;

    WHEN 'delete_rechnung' THEN
        IF v_beleg.Status > 1 THEN
            returnstr := 'Nur Rechnungen im Status 1 können gelöscht werden!';
        ELSIF coalesce(v_beleg.Nummer, 0) <> 0 OR coalesce(v_beleg.SubNr, 0) <> 0 THEN
            returnstr := 'Die Rechnung ' || coalesce(v_beleg.Nummer::text, '')
                || ' hat schon eine Nummer und kann nicht gelöscht werden! '
                || 'Eine erstellte Rechnung wird mit einer Rechnungskorrektur aufgehoben.';
        ELSE
            DELETE FROM Dokumente d WHERE d.ObjektID = p_rechnung AND d.ObjektArt = 'R';
            DELETE FROM Auftrag_Posi p WHERE p.AUFLFDNR = p_rechnung;
            DELETE FROM Auftrag a WHERE a.lfdnr = p_rechnung;
        END IF;

    WHEN 'rechnung_reset' THEN
        returnstr := 'ok';
        UPDATE Auftrag a
        SET Status = 1, R_Bezahlt = 0, updated_at = localtimestamp, updated_by = p_codeid
        WHERE a.lfdnr = p_rechnung;
        DELETE FROM Dokumente d WHERE d.ObjektID = p_rechnung AND d.ObjektArt = 'R';

    WHEN 'rechnung_kann' THEN
        returnstr := 'ok';
        SELECT a.Art INTO v_quellart FROM Auftrag a WHERE a.lfdnr = p_quelle;
        IF p_quelle = 0 THEN
            SELECT coalesce(a.AUFLFDNR, 0) INTO p_quelle FROM Auftrag a WHERE a.lfdnr = p_rechnung;
            p_quelle := coalesce(p_quelle, 0);
        END IF;
        SELECT * INTO v_beleg FROM Auftrag a WHERE a.lfdnr = p_rechnung;

        IF p_quelle > 0 AND EXISTS (
                SELECT FROM Auftrag r
                WHERE r.Art = 'R' AND r.lfdnr <> p_rechnung AND r.AUFLFDNR = p_quelle
                  AND r.Status = 1) THEN
            returnstr := 'Es gibt noch eine Rechnung im Entwurfsmodus für diesen Auftrag!';
        ELSIF p_art = 'R' AND p_rart IN ('S', 'R') AND v_quellart = 'A' AND EXISTS (
                SELECT FROM Auftrag r
                WHERE r.Art = 'R' AND r.lfdnr <> p_rechnung AND r.AUFLFDNR = p_quelle
                  AND r.Status = 4 AND r.R_Art = 'R') THEN
            returnstr := 'Es gibt schon eine Schlussrechnung für diesen Auftrag!';
        ELSIF p_art IN ('K', 'Z') AND v_beleg.lfdnr IS NOT NULL THEN
            IF v_beleg.Status IS DISTINCT FROM 4 THEN
                returnstr := 'Nur für Rechnungen im Status 4 möglich!';
            ELSIF v_beleg.R_Art = 'K' THEN
                returnstr := 'Für Rechnungskorrekturen nicht möglich!';
            ELSIF v_beleg.R_Art = 'F' THEN
                returnstr := 'Für bereits korrigierte Rechnungen nicht möglich!';
            ELSIF EXISTS (SELECT FROM Auftrag k
                          WHERE k.Art = 'R' AND k.R_Art = 'K' AND k.R_Basis_LFDNR = p_rechnung
                            AND k.lfdnr <> p_rechnung) THEN
                returnstr := 'Es gibt schon eine Rechnungskorrektur für diese Rechnung!';
            ELSIF p_art = 'Z' AND v_beleg.R_Fibu = 1 THEN
                returnstr := 'Rechnung wurde bereits an FiBu übertragen!';
            END IF;
        END IF;

    WHEN 'rechnung_erstellen' THEN
        IF v_beleg.Status = 1 AND v_beleg.R_Art = 'K' THEN
            -- Nothing locks an invoice before its correction, so taking it second cannot deadlock.
            SELECT * INTO v_korrigiert FROM Auftrag b
            WHERE b.lfdnr = v_beleg.R_Basis_LFDNR AND b.Art = 'R' FOR UPDATE;
            IF v_korrigiert.R_Art = 'F' OR EXISTS (
                    SELECT FROM Auftrag k
                    WHERE k.Art = 'R' AND k.R_Art = 'K' AND k.R_Basis_LFDNR = v_korrigiert.lfdnr
                      AND k.lfdnr <> p_rechnung AND k.Status > 1) THEN
                returnstr := 'Für bereits korrigierte Rechnungen nicht möglich!';
            ELSIF v_korrigiert.lfdnr IS NULL OR v_korrigiert.Status IS DISTINCT FROM 4
                  OR coalesce(v_korrigiert.R_Art, '') NOT IN ('R', 'S')
                  OR v_korrigiert.Netto IS DISTINCT FROM -v_beleg.Netto
                  OR v_korrigiert.Brutto IS DISTINCT FROM -v_beleg.Brutto THEN
                returnstr := 'Die korrigierte Rechnung wurde inzwischen geändert (Status oder '
                    || 'Beträge). Die Korrektur wird nicht erstellt!';
            END IF;
            IF returnstr <> 'ok' THEN
                RETURN;
            END IF;
        END IF;
        -- Everything that needs no number is done before the number's lock, which every
        -- workstation finalising an invoice waits for until this transaction commits.
        IF v_beleg.R_Art = 'K' THEN
            UPDATE Auftrag b SET R_Art = 'F', R_Bezahlt = 1 WHERE b.lfdnr = v_beleg.R_Basis_LFDNR;
        END IF;
        IF v_beleg.Status = 1 THEN
            IF coalesce(v_beleg.SubNr, 0) = 0 THEN
                v_jahr := extract(year FROM current_date)::integer;
                v_basis := rechnung_basis(v_jahr);
                -- Another workstation is numbering: this one's number waits for the commit
                -- (rechnung_nummer.sql) instead of holding the lock over its client's round trips.
                IF pg_try_advisory_xact_lock(v_basis) THEN
                    v_beleg.SubNr := rechnung_subnr(p_rechnung, v_jahr);
                    v_beleg.Nummer := v_basis + v_beleg.SubNr;
                ELSE
                    v_beleg.SubNr := 0;
                    v_beleg.Nummer := NULL;
                END IF;
                v_beleg.Jahr := v_jahr;
            END IF;

            UPDATE Auftrag a
            SET Status = 4,
                R_Datum = coalesce(a.R_Datum, current_date),
                R_Leistungsdatum = coalesce(a.R_Leistungsdatum, a.R_Datum, current_date),
                SubNr = v_beleg.SubNr, Nummer = v_beleg.Nummer, Jahr = v_beleg.Jahr,
                R_Bezahlt = CASE WHEN a.R_Art = 'K' THEN 1 ELSE coalesce(a.R_Bezahlt, 0) END
            WHERE a.lfdnr = p_rechnung;
        END IF;

    WHEN 'rechnung_bezahlt', 'rechnung_bezahlt_reset' THEN
        v_bezahlt := CASE lower(sp_rechnung.task) WHEN 'rechnung_bezahlt' THEN 1 ELSE 0 END;
        -- Only created invoices are paid; corrections and corrected invoices stay paid.
        returnstr := CASE WHEN v_bezahlt = 1 AND v_beleg.Status IS DISTINCT FROM 4
                              THEN 'Nur für Rechnungen im Status 4 möglich!'
                          WHEN v_beleg.R_Art = 'K' THEN 'Für Rechnungskorrekturen nicht möglich!'
                          WHEN v_beleg.R_Art = 'F'
                              THEN 'Für bereits korrigierte Rechnungen nicht möglich!'
                          ELSE 'ok' END;
        UPDATE Auftrag a
        SET R_Bezahlt = v_bezahlt, updated_at = localtimestamp, updated_by = p_codeid
        WHERE a.lfdnr = p_rechnung AND returnstr = 'ok' AND a.R_Art IN ('R', 'S')
          AND coalesce(a.R_Bezahlt, 0) <> v_bezahlt;

    ELSE
        NULL;
    END CASE;
END;
$$;
