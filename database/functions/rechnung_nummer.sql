-- Invoice numbers: the next SubNr of the year, under the lock scheme of sp_auftrag (key:
-- the first number of the range), and the trigger that gives a created invoice its
-- number at commit.
--
-- "Rechnung_erstellen" draws the number at once when no other workstation holds the
-- lock; otherwise it leaves the created invoice with SubNr 0 and the trigger draws it
-- as the transaction commits. Either way the lock is held until the end of the
-- transaction, so numbers stay gap-free; a waiting workstation holds it only over its
-- commit, not over the round trips of its client.
-- The first number of the year's invoice range, the key of its lock.
CREATE OR REPLACE FUNCTION rechnung_basis(jahr integer)
RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$ SELECT 10000 * ((jahr - 2000) * 10 + 3) $$;

CREATE OR REPLACE FUNCTION rechnung_subnr(rechnung integer, jahr integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_subnr integer;
BEGIN
    PERFORM pg_advisory_xact_lock(rechnung_basis(rechnung_subnr.jahr));
    -- One probe at the end of the family's index: with Jahr <= the year, the planner
    -- never takes the index on Jahr and sorts the whole year, whatever the statistics
    -- think the year holds.
    SELECT coalesce((SELECT CASE WHEN r.Jahr = rechnung_subnr.jahr THEN r.SubNr END
                     FROM Auftrag r
                     WHERE r.Art = 'R' AND r.lfdnr <> rechnung_subnr.rechnung
                       AND r.Jahr <= rechnung_subnr.jahr AND r.SubNr IS NOT NULL
                     ORDER BY r.Jahr DESC, r.SubNr DESC LIMIT 1), 0) + 1
    INTO v_subnr;
    IF v_subnr > 9999 THEN
        RAISE EXCEPTION 'Die Nummern der Rechnungen des Jahres % sind aufgebraucht (höchstens 9999).', rechnung_subnr.jahr;
    END IF;
    RETURN v_subnr;
END;
$$;

CREATE OR REPLACE FUNCTION rechnung_nummer_bei_commit()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
    v_jahr constant integer := extract(year FROM current_date)::integer;
    v_subnr integer;
BEGIN
    -- The row as the transaction holds it now: one queued event numbers it once.
    PERFORM FROM Auftrag a
    WHERE a.lfdnr = NEW.lfdnr AND a.Art = 'R' AND a.Status = 4 AND a.SubNr = 0;
    IF FOUND THEN
        v_subnr := rechnung_subnr(NEW.lfdnr, v_jahr);
        UPDATE Auftrag a
        SET SubNr = v_subnr, Nummer = rechnung_basis(v_jahr) + v_subnr, Jahr = v_jahr
        WHERE a.lfdnr = NEW.lfdnr;
    END IF;
    RETURN NULL;
END;
$$;

-- Only the update that creates the invoice asks for a number: an old created row
-- without one stays as it is.
DROP TRIGGER IF EXISTS tr_auftrag_rechnung_nummer ON Auftrag;
CREATE CONSTRAINT TRIGGER tr_auftrag_rechnung_nummer
AFTER UPDATE ON Auftrag
DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW
WHEN (NEW.Art = 'R' AND NEW.Status = 4 AND NEW.SubNr = 0 AND OLD.Status IS DISTINCT FROM 4)
EXECUTE FUNCTION rechnung_nummer_bei_commit();
