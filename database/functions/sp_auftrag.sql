-- Quotes and orders, the positions of every document and the server's totals.
--
-- Number allocation: a document number is 10000 * ((year - 2000) * 10 + family) + SubNr
-- (family 1 quotes and orders, 3 invoices). An allocation takes the transaction-scoped
-- advisory lock whose key is the first number of its range, 10000 * ((year - 2000) * 10
-- + family), before it reads the highest SubNr; the unique index IX_Auftrag_Nummer backs
-- it. The highest SubNr is read as ORDER BY Jahr DESC, SubNr DESC LIMIT 1 over Jahr <= the
-- year, one probe at the end of the family's partial index on Jahr, SubNr: a max(), or
-- Jahr = the year, is planned as a scan of the whole year on the index on Jahr whenever
-- the statistics still show the year nearly empty, and that scan grows with every
-- number drawn, under the lock. A family has 9,999
-- numbers a year: the next one would enter the following range.
--
-- New documents and positions take a key-share lock on their customer or article, and
-- the deletes of sp_stammdaten lock that row for update before they check.
--
-- Every task that writes a document's positions or totals locks the document's row
-- before it touches a position, as the editor's save does: two of them take turns
-- instead of deadlocking, and a finalisation elsewhere is over before the state is
-- read. A created invoice is never changed here: what was printed and mailed under its
-- number stays so (a reset in sp_rechnung reopens it).
CREATE OR REPLACE FUNCTION sp_auftrag(
    task varchar(50) DEFAULT '',
    codeid integer DEFAULT 0,
    auflfdnr integer DEFAULT 0,
    kunde integer DEFAULT 0,
    arlfdnr integer DEFAULT 0,
    lfdnr integer DEFAULT 0,
    step integer DEFAULT 0,
    INOUT returnstr varchar(3999) DEFAULT '',
    INOUT returnint integer DEFAULT 0)
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    p_codeid constant integer := sp_auftrag.codeid;
    p_beleg constant integer := sp_auftrag.auflfdnr;
    p_kunde constant integer := sp_auftrag.kunde;
    p_artikel constant integer := sp_auftrag.arlfdnr;
    p_posi constant integer := sp_auftrag.lfdnr;
    p_step constant integer := sp_auftrag.step;
    v_jahr integer;
    v_basis integer;
    v_subnr integer;
    v_beleg Auftrag%ROWTYPE;
    v_kunde record;
    v_summe numeric;
    v_rabatt numeric;
    v_abschlag numeric;
    v_netto numeric;
    v_mwst numeric;
BEGIN
    IF lower(sp_auftrag.task) IN ('auftrag_add_posi', 'auftrag_delete_posi', 'auftrag_move_posi',
                                  'auftrag_posi_sort', 'auftrag_berechnen',
                                  'auftrag_after_druck') THEN
        SELECT * INTO v_beleg FROM Auftrag a WHERE a.lfdnr = p_beleg FOR UPDATE;
        IF NOT FOUND THEN
            RETURN;
        END IF;
        IF v_beleg.Art = 'R' AND v_beleg.Status IS DISTINCT FROM 1 THEN
            RAISE EXCEPTION '%', 'Die Rechnung ' || coalesce(v_beleg.Nummer::text || ' ', '')
                || 'ist erstellt und kann nicht mehr geändert werden!';
        END IF;
    END IF;

    CASE lower(sp_auftrag.task)
    WHEN 'new_auftrag' THEN
        -- The customer's fields are read before the allocation lock: every workstation
        -- drawing a number waits for that lock until this transaction commits.
        SELECT k.lfdnr, k.MWST, CASE WHEN k.MWST = 1 THEN p.MwstSatz ELSE 0 END AS MwSt_Satz,
               k.ZahlBed, k.Anrede, k.Name, k.Vorname, k.Str, k.PLZ, k.Ort, k.Land, k.UstNr,
               k.Mail
        INTO v_kunde
        FROM Kunden k
        CROSS JOIN MRV_Parameter p
        WHERE k.lfdnr = p_kunde
        FOR KEY SHARE OF k;
        IF NOT FOUND THEN
            returnint := NULL;
            RETURN;
        END IF;

        v_jahr := extract(year FROM current_date)::integer;
        v_basis := 10000 * ((v_jahr - 2000) * 10 + 1);
        PERFORM pg_advisory_xact_lock(v_basis);
        SELECT coalesce((SELECT CASE WHEN a.Jahr = v_jahr THEN a.SubNr END FROM Auftrag a
                         WHERE a.Art IN ('Q', 'A') AND a.Jahr <= v_jahr AND a.SubNr IS NOT NULL
                         ORDER BY a.Jahr DESC, a.SubNr DESC LIMIT 1), 0) + 1
        INTO v_subnr;
        IF v_subnr > 9999 THEN
            RAISE EXCEPTION 'Die Nummern der Angebote und Aufträge des Jahres % sind aufgebraucht (höchstens 9999).', v_jahr;
        END IF;

        INSERT INTO Auftrag (Art, Kunde, Status, created_at, updated_at, updated_by, Jahr, SubNr,
                             Nummer, MwSt, MwSt_Satz, ZahlBed, Anrede, Name, Vorname, Str, PLZ,
                             Ort, Land, UstNr, Mail)
        VALUES ('A', v_kunde.lfdnr, 1, current_date, localtimestamp, p_codeid, v_jahr, v_subnr,
                v_basis + v_subnr, v_kunde.MWST, v_kunde.MwSt_Satz, v_kunde.ZahlBed,
                v_kunde.Anrede, v_kunde.Name, v_kunde.Vorname, v_kunde.Str, v_kunde.PLZ,
                v_kunde.Ort, v_kunde.Land, v_kunde.UstNr, v_kunde.Mail)
        RETURNING lfdnr INTO returnint;

    WHEN 'delete_auftrag' THEN
        returnstr := 'ok';
        SELECT * INTO v_beleg FROM Auftrag a WHERE a.lfdnr = p_beleg FOR UPDATE;
        IF NOT FOUND THEN
            RETURN;
        END IF;
        IF v_beleg.Art NOT IN ('Q', 'A') THEN
            returnstr := 'Der Beleg ist kein Angebot oder Auftrag. Löschen hier nicht möglich!';
        ELSIF EXISTS (SELECT FROM Auftrag r WHERE r.Art = 'R' AND r.AUFLFDNR = p_beleg) THEN
            returnstr := 'Es gibt schon Rechnungen für diesen Auftrag. Löschen nicht mehr möglich!';
        ELSE
            DELETE FROM Dokumente d WHERE d.ObjektID = p_beleg AND d.ObjektArt IN ('A', 'Q');
            DELETE FROM Auftrag_Posi p WHERE p.AUFLFDNR = p_beleg;
            DELETE FROM Auftrag a WHERE a.lfdnr = p_beleg;
        END IF;

    WHEN 'auftrag_add_posi' THEN
        -- The lock above keeps a concurrent delete of the document from leaving the new
        -- position behind without it.
        INSERT INTO Auftrag_Posi (AUFLFDNR, ARLFDNR, PosNr, Einheit, Menge, Preis, gPreis, Bezeichnung)
        SELECT p_beleg, r.lfdnr, 1000, r.Einheit, 1, r.PreisVK, r.PreisVK, r.Bezeichnung
        FROM Artikel r
        WHERE r.lfdnr = p_artikel
        FOR KEY SHARE;
        PERFORM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => p_beleg, codeid => p_codeid);

    WHEN 'auftrag_delete_posi' THEN
        DELETE FROM Auftrag_Posi p WHERE p.lfdnr = p_posi AND p.AUFLFDNR = p_beleg;
        PERFORM sp_auftrag(task => 'Auftrag_berechnen', auflfdnr => p_beleg, codeid => p_codeid);

    WHEN 'auftrag_move_posi' THEN
        -- Spread the numbers and put the moved position just past its neighbour.
        UPDATE Auftrag_Posi p
        SET PosNr = CASE WHEN p.lfdnr = p_posi THEN (p.PosNr + p_step) * 1000 + p_step
                         ELSE p.PosNr * 1000 END
        WHERE p.AUFLFDNR = p_beleg;
        PERFORM sp_auftrag(task => 'Auftrag_Posi_Sort', auflfdnr => p_beleg);

    WHEN 'auftrag_posi_sort' THEN
        UPDATE Auftrag_Posi p
        SET PosNr = s.neu
        FROM (SELECT q.lfdnr,
                     row_number() OVER (ORDER BY q.PosNr NULLS FIRST, q.lfdnr) AS neu
              FROM Auftrag_Posi q
              WHERE q.AUFLFDNR = p_beleg) s
        WHERE p.lfdnr = s.lfdnr AND p.PosNr IS DISTINCT FROM s.neu;

    WHEN 'auftrag_berechnen' THEN
        -- The row lock also keeps two recalculations of one document from mixing.
        PERFORM sp_auftrag(task => 'Auftrag_Posi_Sort', auflfdnr => p_beleg);

        UPDATE Auftrag_Posi p
        SET gPreis = round(p.Menge * p.Preis, 2)
        WHERE p.AUFLFDNR = p_beleg AND p.gPreis IS DISTINCT FROM round(p.Menge * p.Preis, 2);

        SELECT sum(p.gPreis) INTO v_summe FROM Auftrag_Posi p WHERE p.AUFLFDNR = p_beleg;
        v_rabatt := coalesce(round(v_summe / 100 * v_beleg.Rabatt_Satz, 2), 0);
        IF v_beleg.Art = 'R' AND v_beleg.R_Art = 'R' AND v_beleg.AUFLFDNR > 0 THEN
            SELECT coalesce(sum(s.Netto), 0) INTO v_abschlag
            FROM Auftrag s
            WHERE s.AUFLFDNR = v_beleg.AUFLFDNR AND s.R_Art = 'S';
        ELSE
            v_abschlag := 0;
        END IF;
        v_netto := v_summe - v_rabatt - v_abschlag;
        v_mwst := coalesce(round(v_netto / 100 * v_beleg.MwSt_Satz, 2), 0);

        UPDATE Auftrag a
        SET Summe = v_summe, Rabatt_Wert = v_rabatt, Abschlag = v_abschlag, Netto = v_netto,
            MwSt_Wert = v_mwst, Brutto = v_netto + v_mwst,
            updated_at = localtimestamp, updated_by = p_codeid
        WHERE a.lfdnr = p_beleg;

    WHEN 'auftrag_after_druck' THEN
        UPDATE Auftrag a
        SET AG_Erstellt = CASE WHEN a.Art = 'Q' THEN current_date ELSE a.AG_Erstellt END,
            AB_Erstellt = CASE WHEN a.Art = 'A' THEN current_date ELSE a.AB_Erstellt END,
            updated_at = localtimestamp, updated_by = p_codeid
        WHERE a.lfdnr = p_beleg;

    ELSE
        NULL;
    END CASE;
END;
$$;
