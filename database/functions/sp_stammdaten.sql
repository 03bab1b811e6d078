-- Creates and deletes customers, articles and users. A delete first locks the row,
-- then checks for referencing documents: a document or position created meanwhile
-- takes a share lock on the same row (sp_auftrag), so the check cannot be overtaken.
CREATE OR REPLACE FUNCTION sp_stammdaten(
    task varchar(50) DEFAULT '',
    kunde integer DEFAULT 0,
    arlfdnr integer DEFAULT 0,
    benutzer integer DEFAULT 0,
    codeid integer DEFAULT 0,
    INOUT returnint integer DEFAULT 0,
    INOUT returnstr varchar(3999) DEFAULT '')
LANGUAGE plpgsql
AS $$
#variable_conflict use_column
DECLARE
    p_kunde constant integer := coalesce(sp_stammdaten.kunde, 0);
    p_artikel constant integer := sp_stammdaten.arlfdnr;
    p_benutzer constant integer := sp_stammdaten.benutzer;
    p_codeid constant integer := sp_stammdaten.codeid;
BEGIN
    CASE lower(sp_stammdaten.task)
    WHEN 'new_kunden' THEN
        INSERT INTO Kunden (Name, Land, aktiv, updated_by, updated_at)
        VALUES ('Neuer Kunde', 'DE', 1, p_codeid, localtimestamp)
        RETURNING lfdnr INTO returnint;

    WHEN 'delete_kunden' THEN
        returnstr := 'ok';
        PERFORM FROM Kunden k WHERE k.lfdnr = p_kunde FOR UPDATE;
        IF EXISTS (SELECT FROM Auftrag a WHERE a.Kunde = p_kunde) THEN
            returnstr := 'Es gibt schon AG/AT/RE für deisen Kunden. Löschen nicht mehr möglich!';
        ELSE
            DELETE FROM Kunden k WHERE k.lfdnr = p_kunde;
        END IF;

    WHEN 'new_artikel' THEN
        INSERT INTO Artikel (Bezeichnung, ArtNr, aktiv, updated_by, updated_at)
        VALUES ('Neuer Artikel', 'NEU', 1, p_codeid, localtimestamp)
        RETURNING lfdnr INTO returnint;

    WHEN 'delete_artikel' THEN
        returnstr := 'ok';
        PERFORM FROM Artikel r WHERE r.lfdnr = p_artikel FOR UPDATE;
        IF EXISTS (SELECT FROM Auftrag_Posi p WHERE p.ARLFDNR = p_artikel) THEN
            returnstr := 'Artikel wird bereits verwendet. Löschen nicht mehr möglich!';
        ELSE
            DELETE FROM Artikel r WHERE r.lfdnr = p_artikel;
        END IF;

    WHEN 'new_benutzer' THEN
        INSERT INTO Benutzer (Name, aktiv, updated_by, updated_at)
        VALUES ('Neuer Benutzer', 1, p_codeid, localtimestamp)
        RETURNING LFDNR INTO returnint;

    WHEN 'delete_benutzer' THEN
        returnstr := 'ok';
        DELETE FROM Benutzer b WHERE b.LFDNR = p_benutzer;

    ELSE
        NULL;
    END CASE;
END;
$$;
